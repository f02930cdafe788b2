#pragma once
#include <QString>
#include <exception>

#include "platform/Failure.h"

// The text the user sees for a failure caught on its way up: a Failure's own description, or
// what any other exception says of itself.
inline QString failureText(const std::exception& e) {
    if (const auto* f = dynamic_cast<const Failure*>(&e)) return f->description();
    return QString::fromLocal8Bit(e.what());
}
