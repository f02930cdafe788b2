/*
 * Answers where the program lives by asking the installed platform services on each call, so
 * services a test installs change every answer; file names are joined onto that folder.
 */
#include "platform/ProgramInfo.h"

#include <ostream>

#include "platform/PlatformServices.h"

namespace programinfo {

QString folder() { return platform().programFolder(); }

QString executableName() { return platform().executableName(); }

// Example: folder "/opt/app" gives "/opt/app/x.ini"; the root "/" already ends in the separator,
// so it gives "/x.ini", not "//x.ini".
QString pathInFolder(const QString& fileName) {
    const QString f = folder();
    if (f.endsWith(QLatin1Char('/'))) return f + fileName;
    return f + QLatin1Char('/') + fileName;
}

}  // namespace programinfo

void writeErrorLine(std::ostream& err, const QString& line) {
    err << programTitle().toStdString() << ": " << line.toStdString() << '\n' << std::flush;
}
