// Every unit, sign and Chinese text the windows draw leaves ink on each
// common set of desktop fonts, also where the desktop's font for the
// programs' "宋体" claims a sign and draws it blank. Each set is a private
// font configuration read by a program start of its own (a process reads its
// fonts once), so what the machine has installed beside them plays no part.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace {

// The channel units and signs the windows draw.
const QStringList kSignTexts = {QStringLiteral("℃"),  QStringLiteral("°"),  QStringLiteral("Ω"),
                                QStringLiteral("με"), QStringLiteral("µε"), QStringLiteral("±")};
// Chinese of the channel sheet, the scales and the menus.
const QStringList kChineseTexts = {QStringLiteral("测点"),     QStringLiteral("通道"),
                                   QStringLiteral("单位"),     QStringLiteral("铂电阻测温"),
                                   QStringLiteral("自动刻度"), QStringLiteral("图形属性"),
                                   QStringLiteral("打印")};

struct FontFolder {
    const char* package;
    const char* path;
};

const FontFolder kDejaVu{"fonts-dejavu-core", "/usr/share/fonts/truetype/dejavu"};
const FontFolder kWenQuanYi{"fonts-wqy-microhei and fonts-wqy-zenhei", "/usr/share/fonts/truetype/wqy"};
const FontFolder kDroid{"fonts-droid-fallback", "/usr/share/fonts/truetype/droid"};
const FontFolder kNotoCjk{"fonts-noto-cjk", "/usr/share/fonts/opentype/noto"};

// The family of a font made for the test that claims the signs and draws
// them as boxes, all but one, which it leaves blank.
const char* const kSignBox = "Sign Box";

struct Desktop {
    const char* name;
    std::vector<FontFolder> folders;
    // The family the desktop resolves "宋体" to; "" for what the fonts'
    // own configuration gives.
    const char* songFont;
    // The sign the Sign Box font leaves blank; "" for no such font.
    const char* blankSign;
};

void PrintTo(const Desktop& desktop, std::ostream* out) {
    *out << desktop.name;
}

class PrivateFonts {
public:
    bool Link(const FontFolder& folder) {
        const QString path = QString::fromUtf8(folder.path);
        return QFileInfo(path).isDir() && QFile::link(path, fonts() + '/' + QFileInfo(path).fileName());
    }

    // Empty when the font was made, else what went wrong.
    QString AddSignBox(const QString& blankSign) {
        QString signs = kSignTexts.join(QString());
        QProcess maker;
        maker.start(QStringLiteral("/usr/bin/python3"),
                    {QStringLiteral(QV_MAKE_SIGN_FONT_PY), fonts() + QStringLiteral("/signbox.ttf"),
                     QString::fromUtf8(kSignBox), signs.remove(blankSign), blankSign});
        if (!maker.waitForFinished(60000) || maker.exitCode() != 0) {
            return QString::fromUtf8(maker.readAllStandardError());
        }
        return {};
    }

    // The configuration: these fonts alone, under the system's rules.
    QString WriteConfiguration() const {
        const QString path = m_root.filePath(QStringLiteral("fonts.conf"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)) {
            return {};
        }
        file.write(QStringLiteral("<?xml version=\"1.0\"?>\n"
                                  "<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
                                  "<fontconfig>\n"
                                  "  <dir>%1</dir>\n"
                                  "  <cachedir>%2</cachedir>\n"
                                  "  <include ignore_missing=\"yes\">/etc/fonts/conf.d</include>\n"
                                  "</fontconfig>\n")
                       .arg(fonts(), m_root.filePath(QStringLiteral("cache")))
                       .toUtf8());
        return path;
    }

private:
    QString fonts() const {
        QDir(m_root.path()).mkpath(QStringLiteral("fonts"));
        return m_root.filePath(QStringLiteral("fonts"));
    }

    QTemporaryDir m_root;
};

struct ProbeResult {
    bool finished = false;
    QString output;
};

// A program start on the given font configuration, as a Chinese desktop
// makes it; its output names each text it drew blank.
ProbeResult StartProgramOn(const QString& configuration, const QString& songFont) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("FONTCONFIG_FILE"), configuration);
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("zh_CN.UTF-8"));
    environment.insert(QStringLiteral("LANG"), QStringLiteral("zh_CN.UTF-8"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess probe;
    probe.setProcessEnvironment(environment);
    probe.start(QStringLiteral(QV_FONT_COVERAGE_PROBE), QStringList{songFont} + kSignTexts + kChineseTexts);
    ProbeResult result;
    result.finished =
        probe.waitForFinished(90000) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0;
    result.output = QString::fromUtf8(probe.readAllStandardOutput());
    if (!result.finished) {
        result.output += QString::fromUtf8(probe.readAllStandardError());
    }
    return result;
}

class QtFontCoverageTest : public testing::TestWithParam<Desktop> {};

TEST_P(QtFontCoverageTest, EveryWindowTextLeavesInk) {
    const Desktop& desktop = GetParam();
    PrivateFonts fonts;
    for (const FontFolder& folder : desktop.folders) {
        if (!fonts.Link(folder)) {
            GTEST_SKIP() << folder.path << " is missing: install " << folder.package;
        }
    }
    if (*desktop.blankSign != '\0') {
        const QString error = fonts.AddSignBox(QString::fromUtf8(desktop.blankSign));
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    }
    const QString configuration = fonts.WriteConfiguration();
    ASSERT_FALSE(configuration.isEmpty());

    const ProbeResult result = StartProgramOn(configuration, QString::fromUtf8(desktop.songFont));

    ASSERT_TRUE(result.finished) << result.output.toStdString();
    EXPECT_TRUE(result.output.endsWith(QStringLiteral("done\n"))) << result.output.toStdString();
    for (const QString& line : result.output.split('\n', Qt::SkipEmptyParts)) {
        EXPECT_FALSE(line.startsWith(QStringLiteral("blank"))) << line.toStdString();
    }
}

const std::vector<FontFolder> kInstallScriptFonts = {kDejaVu, kWenQuanYi};
const std::vector<FontFolder> kWithDroid = {kDejaVu, kWenQuanYi, kDroid};
const std::vector<FontFolder> kWithNotoCjk = {kDejaVu, kWenQuanYi, kNotoCjk};
const std::vector<FontFolder> kWithDroidAndNotoCjk = {kDejaVu, kWenQuanYi, kDroid, kNotoCjk};

INSTANTIATE_TEST_SUITE_P(
    DesktopFonts, QtFontCoverageTest,
    testing::Values(Desktop{"InstallScript", kInstallScriptFonts, "", ""},
                    Desktop{"InstallScriptSongMicroHei", kInstallScriptFonts, "WenQuanYi Micro Hei", ""},
                    Desktop{"Droid", kWithDroid, "", ""},
                    Desktop{"DroidSongMicroHei", kWithDroid, "WenQuanYi Micro Hei", ""},
                    Desktop{"DroidSongDroid", kWithDroid, "Droid Sans Fallback", ""},
                    Desktop{"NotoCjk", kWithNotoCjk, "", ""},
                    Desktop{"NotoCjkSongMicroHei", kWithNotoCjk, "WenQuanYi Micro Hei", ""},
                    Desktop{"DroidNotoCjk", kWithDroidAndNotoCjk, "", ""},
                    Desktop{"DroidNotoCjkSongMicroHei", kWithDroidAndNotoCjk, "WenQuanYi Micro Hei", ""},
                    Desktop{"DroidNotoCjkSongDroid", kWithDroidAndNotoCjk, "Droid Sans Fallback", ""},
                    Desktop{"BlankCelsius", kInstallScriptFonts, kSignBox, "℃"},
                    Desktop{"BlankDegree", kInstallScriptFonts, kSignBox, "°"},
                    Desktop{"BlankOhm", kInstallScriptFonts, kSignBox, "Ω"},
                    Desktop{"BlankGreekMu", kInstallScriptFonts, kSignBox, "μ"},
                    Desktop{"BlankMicroSign", kInstallScriptFonts, kSignBox, "µ"},
                    Desktop{"BlankEpsilon", kInstallScriptFonts, kSignBox, "ε"},
                    Desktop{"BlankPlusMinus", kInstallScriptFonts, kSignBox, "±"}),
    [](const testing::TestParamInfo<Desktop>& info) { return std::string(info.param.name); });

} // namespace
