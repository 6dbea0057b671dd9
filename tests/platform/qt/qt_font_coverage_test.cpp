// Every unit and sign the programs draw leaves ink, also where the
// desktop's Chinese font claims a character it draws blank.
#include "QtTestApp.h"
#include "platform/qt/QtFontCoverage.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>

#include <gtest/gtest.h>

namespace {

const QString kBlankCelsiusFamily = QStringLiteral("WenQuanYi Micro Hei");

TEST(QtFontCoverageTest, AFontThatDrawsAUnitBlankIsPutBehindOneThatDrawsEveryText) {
    if (!QFontDatabase::hasFamily(kBlankCelsiusFamily)) {
        GTEST_SKIP() << "the desktop font that leaves ℃ blank is not installed";
    }
    // The font a Chinese desktop resolves the programs' "宋体" to.
    const QString programFamily = QStringLiteral("宋体");
    QFont::removeSubstitutions(programFamily);
    QFont::insertSubstitution(programFamily, kBlankCelsiusFamily);
    ASSERT_TRUE(platform::FontLeavesTextBlank(programFamily, {QStringLiteral("℃")}))
        << QFontInfo(QFont(programFamily)).family().toStdString();

    platform::UseFontsThatDrawProgramTexts();

    for (const QString& text : platform::ProgramSymbolTexts() + QStringList{QStringLiteral("测点")}) {
        EXPECT_FALSE(platform::FontLeavesTextBlank(programFamily, {text}))
            << text.toStdString() << " in " << QFontInfo(QFont(programFamily)).family().toStdString();
    }
    QFont::removeSubstitutions(programFamily);
}

} // namespace
