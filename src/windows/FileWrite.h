#pragma once
#include <QByteArray>
#include <QFileDevice>

// Writing the program's own files: every byte, or the system's reason why not.
namespace filewrite {

// Writes every byte of `data` to the open `file`, or raises Failure with the system's reason
// ("No space left on device", "File too large"). Qt reports a write that stops part-way (a disk
// that fills up) only as a short count without an error, so the rest is written again until it
// goes through or the system refuses it with a reason. Bytes written before the refusal stay.
void writeAll(QFileDevice& file, const QByteArray& data);

}  // namespace filewrite
