// Designs the coefficient tables again from their names and compares, bit for
// bit, both the generated source text with the committed file and every
// designed table with the array the library was built from. One data row per
// generated file.

#include "coefficienttables.h"
#include "tablelist.h"
#include "ttabledesigner.h"
#include "ttablename.h"
#include "ttablewriter.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <cstring>

class TstResamplerTablesRegen : public QObject
{
    Q_OBJECT

private slots:
    void filesComplete();
    void regenerate_data();
    void regenerate();
};

// The table folder holds exactly the files the writer makes (and the
// hand-written lookup), so no stale or missing source escapes the rows below.
void TstResamplerTablesRegen::filesComplete()
{
    const QDir dir(QStringLiteral(TABLES_SOURCE_DIR));
    QStringList present = dir.entryList({QStringLiteral("coefficienttables*")}, QDir::Files, QDir::Name);
    present.removeAll(QStringLiteral("coefficienttablelookup.cpp"));
    QStringList expected = TTableWriter::FileNames();
    expected.sort();
    QCOMPARE(present, expected);
}

void TstResamplerTablesRegen::regenerate_data()
{
    QTest::addColumn<QString>("fileName");
    for (const QString &file : TTableWriter::FileNames())
        QTest::newRow(qPrintable(file)) << file;
}

void TstResamplerTablesRegen::regenerate()
{
    QFETCH(QString, fileName);
    std::vector<TTableWriter::TEntry> entries(static_cast<size_t>(TableNameCount));
    for (int i = 0; i < TableNameCount; ++i)
        QVERIFY2(entries[size_t(i)].Name.Parse(QString::fromLatin1(TableNames[i])),
                 qPrintable(entries[size_t(i)].Name.ErrorText));

    for (size_t i : TTableWriter::EntryIndices(fileName, entries)) {
        TTableDesigner::TResult result;
        QString error;
        QVERIFY2(TTableDesigner::Design(entries[i].Name, result, &error), qPrintable(error));
        entries[i].Coeffs = result.Coeffs;
        const QByteArray name = entries[i].Name.Name.toLatin1();
        const TCoefficientTable *table = FindCoefficientTable(name.constData());
        QVERIFY2(table, name.constData());
        QCOMPARE(size_t(table->Length), result.Coeffs.size());
        QVERIFY2(std::memcmp(table->Coeffs, result.Coeffs.data(), result.Coeffs.size() * sizeof(double)) == 0,
                 qPrintable(QStringLiteral("%1 differs from its design").arg(entries[i].Name.Name)));
    }

    QFile file(QDir(QStringLiteral(TABLES_SOURCE_DIR)).filePath(fileName));
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
    const QByteArray committed = file.readAll();
    const QByteArray generated = TTableWriter::FileText(fileName, entries);
    QVERIFY(!generated.isEmpty());
    QVERIFY2(committed == generated,
             qPrintable(QStringLiteral("%1 is not what ostrand_design writes").arg(fileName)));
}

QTEST_GUILESS_MAIN(TstResamplerTablesRegen)
#include "tst_resampler_tables_regen.moc"
