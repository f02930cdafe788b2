#pragma once
#include <QString>
#include <exception>
#include <new>

#include "platform/Failure.h"

// The text the user sees for a failure caught on its way up: a Failure's own description, "Out of
// memory" for a failed allocation (whose own text, "std::bad_alloc", says nothing to a user), or
// what any other exception says of itself.
inline QString failureText(const std::exception& e) {
    if (const auto* f = dynamic_cast<const Failure*>(&e)) return f->description();
    if (dynamic_cast<const std::bad_alloc*>(&e)) return QStringLiteral("Out of memory");
    return QString::fromLocal8Bit(e.what());
}

// A file failure as the user sees it: the file's name, " : " and the failure's description
// ("Registers.txt : File not found").
inline QString fileFailureText(const QString& fileName, const QString& description) {
    return fileName + QStringLiteral(" : ") + description;
}
