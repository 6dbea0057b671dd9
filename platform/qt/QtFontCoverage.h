// Fonts that draw every character the programs' texts use. A desktop's
// font may claim a character and draw nothing for it (WenQuanYi Micro Hei
// leaves "℃" blank): such a font is put behind one that draws them all.
#pragma once

#include <QString>
#include <QStringList>

namespace platform {

// The characters beyond Chinese and ASCII that the programs draw: the
// channel units and signs.
QStringList ProgramSymbolTexts();

// True when the font of this family, as the system resolves it, leaves one
// of the texts blank.
bool FontLeavesTextBlank(const QString& family, const QStringList& texts);

// For each family that leaves one of the texts blank, puts first among its
// substitutes an installed family (Chinese-capable where one fits) whose own
// font draws them all, with no help from fallback fonts; the application's
// font likewise. Returns the families
// mended. Called once the application object exists.
QStringList UseFontsThatDrawEveryText(const QStringList& families, const QStringList& texts);

// The families the programs name for their texts, with the application's
// own, each made to draw every program text.
void UseFontsThatDrawProgramTexts();

} // namespace platform
