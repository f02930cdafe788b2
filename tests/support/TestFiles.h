#pragma once
// Files a test lays out or reads back whole.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QString>

// The whole file; "<cannot open>" when it cannot be read.
inline QByteArray fileBytes(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return QByteArray("<cannot open>");
    return f.readAll();
}

// Makes `path` hold exactly `data`. Fails fatally, so call it under ASSERT_NO_FATAL_FAILURE where
// the test must not go on without the file.
inline void writeBytes(const QString& path, const QByteArray& data) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(f.write(data), data.size()) << path.toStdString();
}
