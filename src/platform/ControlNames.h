#pragma once
#include <QObject>
#include <QString>
#include <initializer_list>
#include <utility>

// Every control carries the name the code knows it by, so that it can be found by that name
// (QObject::findChild). An element of a control array is named "array(index)".
inline QString controlName(const char* array, int index) {
    return QString::fromLatin1(array) + QLatin1Char('(') + QString::number(index) +
           QLatin1Char(')');
}

inline void nameControls(std::initializer_list<std::pair<QObject*, const char*>> controls) {
    for (const auto& [control, name] : controls) control->setObjectName(QString::fromLatin1(name));
}
