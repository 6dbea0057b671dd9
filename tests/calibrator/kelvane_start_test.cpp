// The calibrator's start with its settings file as editors save it: UTF-8
// with or without the byte-order mark, and Notepad's "Unicode" (UTF-16 with
// its mark, either byte order). Each is started twice: the Chinese fields
// read whole every time, and the file keeps its encoding and every value.
#include "EditorEncodings.h"
#include "KelvaneFrameFixture.h"
#include "calibrator/KelvaneView.h"
#include "platform/Files.h"
#include "platform/Profile.h"
#include "platform/ProfileDocument.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>

namespace {

std::string FileBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

} // namespace

TEST_F(KelvaneFrameTest, SettingsInEachEditorsEncodingReadWholeAtEveryStartAndKeepTheirEncoding) {
    using editor_encodings::AsUtf16;
    using editor_encodings::Utf16Order;
    const std::string folder = m_folder.File("标定结果");
    ASSERT_TRUE(platform::CreateFolder(folder));
    const std::string written = "[CalibrateParam]\r\nChanType=0\r\nBridgeType=1\r\nMeasureRange=20\r\n"
                                "[DataFileOption]\r\nFileName=桥梁标定\r\nFilePath=" +
                                folder +
                                "\r\n[DetectParam]\r\nDetectedName=静态应变仪\r\nDetectPerson=张工\r\n"
                                "Corrector=李工\r\nAssessor=王工\r\n[StrainCalibrateParam]\r\n"
                                "StrainCalibrateIndex0=5\r\nStrainCalibrateValue0=1000\r\n";
    // The point count is the program's to keep: it adds its own points.
    const std::string file = written + "StrainCalibrateCount=1\r\n";
    const std::string mark = "\xEF\xBB\xBF";
    struct Case {
        const char* name;
        std::function<std::string(const std::string&)> encoding;
    };
    const Case cases[] = {
        {"UTF-8 with its mark", [&](const std::string& text) { return mark + text; }},
        {"UTF-8 without a mark", [](const std::string& text) { return text; }},
        {"UTF-16", [](const std::string& text) { return AsUtf16(text, Utf16Order::Little); }},
        {"big-endian UTF-16", [](const std::string& text) { return AsUtf16(text, Utf16Order::Big); }},
    };
    const std::string path = m_folder.File(kCalibrateParamFile);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(path, std::ios::binary | std::ios::trunc) << c.encoding(file);
        platform::FlushProfileCache();
        for (const bool first : {true, false}) {
            SCOPED_TRACE(first ? "first start" : "second start");
            {
                CKelvaneFrame frame(m_folder.ProgramFolder());
                EXPECT_EQ(frame.FileOption().FileName, "桥梁标定");
                EXPECT_EQ(frame.FileOption().FilePath, folder);
                const DetectParam detect = frame.View()->GetDetectParam();
                EXPECT_EQ(detect.DetectedName, "静态应变仪");
                EXPECT_EQ(detect.DetectPerson + detect.Corrector + detect.Assessor, "张工李工王工");
                EXPECT_EQ(frame.Data().PointTable(CHAN_TYPE_STRAIN).at(5), 1000.0f);
                EXPECT_TRUE(frame.close());
            }
            const std::string bytes = FileBytes(path);
            const std::string encodingMark = c.encoding("");
            EXPECT_EQ(bytes.substr(0, encodingMark.size()), encodingMark) << "the file keeps its encoding";
            for (const std::string& line : platform::ProfileLines(written)) {
                EXPECT_NE(bytes.find(c.encoding(line + "\r\n").substr(encodingMark.size())),
                          std::string::npos)
                    << "the file lost " << line;
            }
            EXPECT_FALSE(platform::FileExists(path + ".bad"));
            EXPECT_TRUE(m_boxes.Records().empty()) << m_boxes.Records().front().text;
        }
    }
}
