#pragma once
#include <QObject>
#include <QString>
#include <optional>

#include "platform/Dialogs.h"

// A window's common file dialog, a control without a face of its own: each use sets the title and
// the filter; the file name chosen last is offered again the next time, whichever job asks.
class CommonDialog : public QObject {
    Q_OBJECT
  public:
    using QObject::QObject;

    // Shows the open or save dialog; returns the name chosen, which is also kept as the name to
    // offer next, or nothing on Cancel, which keeps the name as it was.
    std::optional<QString> show(Dialogs::FileMode mode, const QString& title,
                                const QString& filter);

  private:
    QString m_fileName;
};
