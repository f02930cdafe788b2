#pragma once
#include <QString>
#include <exception>
#include <optional>
#include <type_traits>

#include "platform/Dialogs.h"
#include "platform/FailureText.h"

// Runs `call` and gives what it returns. A failure raised on the way instead (an adapter that
// raises rather than returning a code) is shown to the user, after `lead` ("Read ERROR: "), and
// gives nothing: the caller has nothing more to tell.
template <typename Call>
std::optional<std::invoke_result_t<Call&>> resultOrShown(Call call,
                                                         const QString& lead = QString()) {
    try {
        return call();
    } catch (const std::exception& e) {
        dialogs().message(lead + failureText(e));
    }
    return std::nullopt;
}

// A file failure caught on its way up, shown as the user sees every file failure: the file's name,
// " : " and the failure's text.
inline void showFileFailure(const QString& fileName, const std::exception& e) {
    dialogs().message(fileFailureText(fileName, failureText(e)));
}
