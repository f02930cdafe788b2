#pragma once
#include <QByteArray>
#include <QFile>
#include <QIODevice>
#include <QString>
#include <QStringList>

// The settings file: one register value per line in row order, every line ending in CR LF,
// nothing else. Characters are single bytes (Latin-1), so any byte read comes back unchanged.
// Failures raise Failure with a description for the user.
namespace settingsfile {

// Every value followed by CR LF.
QByteArray compose(const QStringList& values);

// Writes the file through a temporary file beside `path`, which takes the place of `path` only
// once every line is written: a failed save leaves an earlier file as it was. Like every such
// replacement it makes a new file, so other hard links to the old one keep the old contents.
// Where the folder takes no new file, an existing file that may be written is written in place
// instead, and a failure then leaves the lines written before it. A failure raises Failure with
// the system's reason. A name where something other than a regular file stands (a folder, a pipe,
// a device) is refused before anything is written, and stays as it was.
void save(const QString& path, const QStringList& values);

// Reads a file line by line, the line end (CR LF, LF or a lone CR) removed and nothing trimmed.
// Reads no further than the lines asked for.
class LineReader {
  public:
    explicit LineReader(QIODevice& device) : m_device(device) {}
    // The next line; raises Failure at the end of the file or on a read error.
    QString next();

  private:
    QIODevice& m_device;
};

// Opens `file` (its name already set) for reading; raises Failure when it does not exist, is not
// a regular file (a folder, a pipe, a device) or cannot be opened. Never waits.
void openForReading(QFile& file);

}  // namespace settingsfile
