#pragma once
#include <QByteArray>
#include <QFileDevice>
#include <QString>

// Writing the program's own files: every byte, or the system's reason why not.
namespace filewrite {

// Writes every byte of `data` to the open `file`, or raises Failure with the system's reason
// ("No space left on device", "File too large"). Qt reports a write that stops part-way (a disk
// that fills up) only as a short count without an error, so the rest is written again until it
// goes through or the system refuses it with a reason. Bytes written before the refusal stay.
void writeAll(QFileDevice& file, const QByteArray& data);

// Appends `data` to the file at `path` whole or not at all: on a refusal the file is cut back to
// the size it had, so that no fragment is left for the next entry to be glued to, and Failure
// carries the system's reason. The file is made when it does not exist. A pipe, a device or a
// folder at `path` is refused without being opened (Failure "Not a regular file", "Is a
// directory").
void appendWhole(const QString& path, const QByteArray& data);

}  // namespace filewrite
