// File-type filters as the Windows dialogs write them ("description|pattern|
// ...||") turned into the filter string of a Qt file dialog.
#pragma once

#include <QString>

#include <string>

namespace platform {

// "文本文件(*.txt)|*.txt|所有文件(*.*)|*.*||" gives "文本文件(*.txt);;所有文件(*.*)".
// A description that does not name its pattern in parentheses gets it
// appended; a filter without "|" is taken as Qt's own and kept.
QString ToQtFileFilter(const std::string& filter);

} // namespace platform
