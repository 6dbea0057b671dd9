// Windows-style file-type filters for Qt's file dialogs.
#include "platform/qt/QtFileFilter.h"

#include <QStringList>

namespace platform {

QString ToQtFileFilter(const std::string& filter) {
    const QString text = QString::fromStdString(filter);
    if (!text.contains('|'))
        return text;
    const QStringList parts = text.split('|');
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString description = parts[i].trimmed();
        if (description.isEmpty())
            break; // the closing "||"
        // Windows separates the patterns of one type by ";", Qt by spaces.
        const QString patterns = parts[i + 1].split(';', Qt::SkipEmptyParts).join(' ').trimmed();
        if (patterns.isEmpty() || description.endsWith(')'))
            filters << description;
        else
            filters << description + " (" + patterns + ")";
    }
    return filters.join(";;");
}

} // namespace platform
