// The calibrator's start with its settings file as editors save it: GBK,
// UTF-8 with or without the byte-order mark, and Notepad's "Unicode" (UTF-16
// with its mark, either byte order), with CRLF or LF line ends. Each is
// started twice: the Chinese fields read whole every time, as long as their
// fields hold them in GBK, and the file keeps its encoding, its line ends and
// every value. What the start finds wrong is named in one box at its start.
#include "EditorEncodings.h"
#include "KelvaneFrameFixture.h"
#include "calibrator/DlgCalibrationParam.h"
#include "calibrator/KelvaneView.h"
#include "platform/Files.h"
#include "platform/Profile.h"
#include "platform/ProfileDocument.h"
#include "platform/Text.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>

namespace {

std::string FileBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::string Repeated(const std::string& text, int times) {
    std::string repeated;
    for (int i = 0; i < times; ++i)
        repeated += text;
    return repeated;
}

std::string WithLineEnds(const std::string& crlf, const std::string& end) {
    std::string text;
    for (const std::string& line : platform::ProfileLines(crlf))
        text += line + end;
    return text;
}

// Types the text into the edit key by key, as the user does.
void Type(QLineEdit& edit, const QString& text) {
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(&edit, &press);
    }
}

} // namespace

TEST_F(KelvaneFrameTest, SettingsInEachEditorsEncodingReadWholeAtEveryStartAndKeepTheirEncoding) {
    using editor_encodings::AsUtf16;
    using editor_encodings::Utf16Order;
    // A result folder ten folders deep: it fits the folder's 259 GBK bytes,
    // not as many UTF-8 bytes.
    std::string folder = m_folder.File("标定结果");
    for (int i = 0; i < 10; ++i)
        folder += "/桥梁静载试验结果";
    ASSERT_LE(platform::GbkLength(folder), kResultFolderSize - 1);
    ASSERT_GT(folder.size(), kResultFolderSize - 1);
    ASSERT_TRUE(platform::CreateFolder(folder));
    // The longest texts the fields hold: 15 GBK bytes of the file's name
    // (seven Chinese characters), 63 of each description (31 and a digit).
    const std::string name = "桥梁校准结果七";
    const std::string device = Repeated("静态应变仪", 6) + "一1";
    const std::string written = "[CalibrateParam]\r\nChanType=0\r\nBridgeType=1\r\nMeasureRange=20\r\n"
                                "[DataFileOption]\r\nFileName=" +
                                name + "\r\nFilePath=" + folder +
                                "\r\n[DetectParam]\r\nDetectedName=" + device +
                                "\r\nDetectPerson=张工\r\n"
                                "Corrector=李工\r\nAssessor=王工\r\n[StrainCalibrateParam]\r\n"
                                "StrainCalibrateIndex0=5\r\nStrainCalibrateValue0=1000\r\n";
    // The point count is the program's to keep: it adds its own points.
    const std::string file = written + "StrainCalibrateCount=1\r\n";
    const std::string mark = "\xEF\xBB\xBF";
    struct Case {
        const char* name;
        std::function<std::string(const std::string&)> encoding;
    };
    const Case encodings[] = {
        {"GBK", [](const std::string& text) { return platform::Utf8ToGbk(text); }},
        {"UTF-8 with its mark", [&](const std::string& text) { return mark + text; }},
        {"UTF-8 without a mark", [](const std::string& text) { return text; }},
        {"UTF-16", [](const std::string& text) { return AsUtf16(text, Utf16Order::Little); }},
        {"big-endian UTF-16", [](const std::string& text) { return AsUtf16(text, Utf16Order::Big); }},
    };
    const std::string path = m_folder.File(kCalibrateParamFile);
    for (const Case& c : encodings) {
        for (const std::string end : {"\r\n", "\n"}) {
            SCOPED_TRACE(std::string(c.name) + (end == "\n" ? ", LF" : ", CRLF"));
            std::ofstream(path, std::ios::binary | std::ios::trunc) << c.encoding(WithLineEnds(file, end));
            platform::FlushProfileCache();
            for (const bool first : {true, false}) {
                SCOPED_TRACE(first ? "first start" : "second start");
                {
                    CKelvaneFrame frame(m_folder.ProgramFolder());
                    EXPECT_EQ(frame.FileOption().FileName, name);
                    EXPECT_EQ(frame.FileOption().FilePath, folder);
                    const DetectParam detect = frame.View()->GetDetectParam();
                    EXPECT_EQ(detect.DetectedName, device);
                    EXPECT_EQ(detect.DetectPerson + detect.Corrector + detect.Assessor, "张工李工王工");
                    EXPECT_EQ(frame.Data().PointTable(CHAN_TYPE_STRAIN).at(5), 1000.0f);
                    EXPECT_TRUE(frame.close());
                }
                const std::string bytes = FileBytes(path);
                const std::string encodingMark = c.encoding("");
                EXPECT_EQ(bytes.substr(0, encodingMark.size()), encodingMark)
                    << "the file keeps its encoding";
                for (const std::string& line : platform::ProfileLines(written)) {
                    EXPECT_NE(bytes.find(c.encoding(line + end).substr(encodingMark.size())),
                              std::string::npos)
                        << "the file lost " << line;
                }
                if (end == "\n")
                    EXPECT_EQ(bytes.find(c.encoding("\r").substr(encodingMark.size())), std::string::npos)
                        << "the file keeps its LF line ends";
                EXPECT_FALSE(platform::FileExists(path + ".bad"));
                EXPECT_TRUE(m_boxes.Records().empty()) << m_boxes.Records().front().text;
            }
        }
    }
}

// A settings file with bytes no encoding reads, and values longer than their
// fields: the calibrator's start names both in one box (it keeps the file
// beside it before reading it, and an earlier kept copy stays), and the
// values it reads cut are whole in the box.
TEST_F(KelvaneFrameTest, TheStartNamesAnUnreadableSettingsFileAndTheValuesItCuts) {
    const std::string path = m_folder.File(kCalibrateParamFile);
    const std::string earlier = "an earlier copy the user keeps";
    std::ofstream(path + ".bad", std::ios::binary) << earlier;
    const std::string name = "桥梁校准结果七字";
    const std::string device = Repeated("静态应变仪", 6) + "一二";
    const std::string bytes =
        platform::Utf8ToGbk("[DataFileOption]\r\nFileName=" + name +
                            "\r\n[DetectParam]\r\nDetectedName=" + device + "\r\nDetectPerson=") +
        "\xFF\xFE\x80\r\n";
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    platform::FlushProfileCache();
    {
        CKelvaneFrame frame(m_folder.ProgramFolder());
        EXPECT_TRUE(m_boxes.Records().empty()) << "named once the window is up";
        frame.show();
        frame.Create();
        const auto records = m_boxes.Records();
        ASSERT_FALSE(records.empty());
        const std::string& told = records.front().text;
        for (const std::string& part : std::vector<std::string>{
                 path + ".bad1", "无法识别", "[DataFileOption]FileName=" + name, "读作“桥梁校准结果七”",
                 "[DetectParam]DetectedName=" + device, "最多63字节"})
            EXPECT_NE(told.find(part), std::string::npos) << part << " in " << told;
        EXPECT_EQ(frame.FileOption().FileName, "桥梁校准结果七");
        EXPECT_EQ(frame.View()->GetDetectParam().DetectedName, Repeated("静态应变仪", 6) + "一");
        EXPECT_TRUE(frame.close());
    }
    EXPECT_EQ(FileBytes(path + ".bad"), earlier);
    EXPECT_EQ(FileBytes(path + ".bad1"), bytes);
}

// What the user types into the calibrator's text fields is what its fields
// hold: the edits take no more than that, and the next start reads it whole.
TEST_F(KelvaneFrameTest, TheFieldsKeepWhatTheUserTypedAcrossAStart) {
    const QString typed = QString::fromStdString(Repeated("桥梁静载试验", 7)); // 42 characters
    DetectParam shown;
    std::string fileName;
    {
        CKelvaneFrame frame(m_folder.ProgramFolder());
        frame.show();
        QLineEdit& field = *frame.View()->DetectField(0);
        field.clear();
        Type(field, typed);
        EXPECT_EQ(field.text(), typed.left(31)) << "63 GBK bytes hold 31 Chinese characters";
        Type(field, "12");
        EXPECT_EQ(field.text(), typed.left(31) + "1");
        QLineEdit& nameField = *frame.Form()->FileName();
        nameField.clear();
        Type(nameField, typed);
        EXPECT_EQ(nameField.text(), typed.left(7)) << "15 GBK bytes hold 7 Chinese characters";
        shown = frame.View()->GetDetectParam();
        fileName = nameField.text().toStdString();
        EXPECT_TRUE(frame.close());
    }
    platform::FlushProfileCache();
    CKelvaneFrame frame(m_folder.ProgramFolder());
    EXPECT_EQ(frame.View()->GetDetectParam().DetectedName, shown.DetectedName);
    EXPECT_EQ(frame.FileOption().FileName, fileName);
    EXPECT_EQ(frame.Form()->FileName()->text().toStdString(), fileName);
    EXPECT_TRUE(m_boxes.Records().empty()) << m_boxes.Records().front().text;
}

// Values the calibrator's fields cannot hold whole, too long for their field
// or with a character GBK lacks, stay in the settings file as the user wrote
// them through the starts and ends that do not change them; a field the user
// changes is written.
TEST_F(KelvaneFrameTest, ValuesTheFieldsCannotHoldStayInTheFileUntilTheUserChangesThem) {
    const std::string path = m_folder.File(kCalibrateParamFile);
    struct Value {
        const char* section;
        const char* key;
        std::string text;
    };
    const Value values[] = {
        {"DataFileOption", "FileName", "桥梁校准结果七字"},
        {"DetectParam", "DetectedName", Repeated("静态应变仪", 8) + "一二"}, // 84 GBK bytes
        {"DetectParam", "DetectPerson", "桥梁😀试验"},                        // a character GBK lacks
    };
    std::string file;
    for (std::size_t i = 0; i < std::size(values); ++i) {
        if (i == 0 || std::string(values[i].section) != values[i - 1].section)
            file += "[" + std::string(values[i].section) + "]\r\n";
        file += std::string(values[i].key) + "=" + values[i].text + "\r\n";
    }
    std::ofstream(path, std::ios::binary | std::ios::trunc) << file;
    for (const bool first : {true, false}) {
        SCOPED_TRACE(first ? "first start" : "second start");
        platform::FlushProfileCache();
        {
            CKelvaneFrame frame(m_folder.ProgramFolder());
            frame.show();
            EXPECT_EQ(frame.FileOption().FileName, "桥梁校准结果七");
            EXPECT_TRUE(frame.close());
        }
        platform::FlushProfileCache();
        for (const Value& v : values)
            EXPECT_EQ(platform::GetPrivateProfileString(v.section, v.key, "", path), v.text) << v.key;
    }
    {
        CKelvaneFrame frame(m_folder.ProgramFolder());
        frame.show();
        QLineEdit& nameField = *frame.Form()->FileName();
        nameField.clear();
        Type(nameField, QString::fromUtf8("桥梁校准"));
        EXPECT_TRUE(frame.close());
    }
    platform::FlushProfileCache();
    EXPECT_EQ(platform::GetPrivateProfileString("DataFileOption", "FileName", "", path), "桥梁校准");
    EXPECT_EQ(platform::GetPrivateProfileString("DetectParam", "DetectedName", "", path), values[1].text);
}
