#pragma once
#include <QFile>
#include <QString>

#include "platform/Failure.h"

// The program reads and writes regular files only. A name may stand for a pipe (FIFO), a device
// or a socket instead: opening a pipe waits until someone opens its other end, a device such as
// /dev/zero never ends, and a replacement written beside such a node would take the node's place.
// The program's readers and writers of files ask here first, so such a name is refused at once:
// it is never waited on, never read without end, never opened for writing and never replaced.
namespace plainfile {

// What keeps a name from being used as a file.
enum class Problem {
    Missing,     // nothing stands there
    Folder,      // a folder stands there
    NotRegular,  // a pipe, a device or a socket stands there
    CannotOpen,  // a regular file the system does not let us open (no permission, ...)
};

// A name that cannot be used as a file; the description is the reason for the user: the system's
// text ("No such file or directory", "Is a directory", "Permission denied"), or
// "Not a regular file" for a pipe, a device or a socket.
class Refusal : public Failure {
  public:
    Refusal(Problem problem, const QString& reason) : Failure(reason), m_problem(problem) {}
    Problem problem() const { return m_problem; }

  private:
    Problem m_problem;
};

// Opens the regular file at `path` (symbolic links followed) for reading into `file`, which is
// not open yet. Never waits: what stands at the name is examined before it is opened, and what was
// opened is examined again before anything is read. Raises Refusal.
void openForReading(QFile& file, const QString& path);

// A reader's failures, in the one wording that every reader of the program's files shows after
// "<file> : ": "File not found" when nothing stands at the name, "File cannot be opened (<reason>)"
// for any other refusal ("Not a regular file", "Is a directory", "Permission denied"), and
// "File cannot be read (<reason>)" when reading fails.
Failure openingFailure(const Refusal& refusal);
Failure readingFailure(const QString& reason);

// Opens as openForReading does, without a buffer, for a reader that reads in pieces of its own; a
// refusal raises its openingFailure.
void openToRead(QFile& file, const QString& path);

// Opens the file at `path` for appending into `file` (unbuffered, so that a failing write shows at
// once), making it when it does not exist. Raises Refusal when something other than a regular file
// stands there, without opening it, or when the system refuses.
void openForAppending(QFile& file, const QString& path);

// Raises Refusal (Folder or NotRegular) when something other than a regular file stands at `path`,
// without opening it. A missing name and a regular file pass; so does a name that cannot be
// examined, whose writer then meets the system's own refusal.
void checkWriteTarget(const QString& path);

}  // namespace plainfile
