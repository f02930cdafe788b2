#pragma once
#include <QString>
#include <stdexcept>

// A failure raised on one road and reported further up; it carries the description the user sees
// (after "File Registers.txt : ", in a message box, in a label).
class Failure : public std::runtime_error {
  public:
    explicit Failure(const QString& description)
        : std::runtime_error(description.toStdString()), m_description(description) {}
    const QString& description() const { return m_description; }

  private:
    QString m_description;
};
