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

// Reads a file line by line, the line end (CR LF, LF or a lone CR) removed and nothing trimmed,
// in memory that does not grow with the line. Reads no further than the lines asked for.
class LineReader {
  public:
    explicit LineReader(QIODevice& device) : m_device(device) {}
    // The next line as a register value. A line of at most kWholeLine characters comes back as it
    // is; a longer one is read to its end and comes back shortened to a text that a register row
    // takes alike: the same first characters, whose first four its hex box shows, and the same
    // word by the hex-text reading rule, or the same overflow (at most a dozen characters more).
    // Raises Failure at the end of the file or on a read error.
    QString next();

    static constexpr qsizetype kWholeLine = 1024;

  private:
    QIODevice& m_device;
    QByteArray m_piece;  // the bytes looked at, kept from line to line
};

}  // namespace settingsfile
