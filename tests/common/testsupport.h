#pragma once

#include <QRegularExpression>
#include <QTest>

// Call from init() of GUI tests: a failed signal-slot connection fails the test.
inline void failOnConnectionWarnings()
{
    QTest::failOnWarning(QRegularExpression(QStringLiteral("QObject::connect")));
}
