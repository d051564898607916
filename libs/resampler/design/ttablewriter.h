#pragma once

#include "ttablename.h"

#include <QString>

#include <vector>

// Writes the generated sources of the coefficient-table library: the header
// coefficienttables.h (one extern declaration per table and the catalogue
// type), the catalogue coefficienttables_catalogue.cpp and one source per
// family or part of a family (PartCount), every coefficient as a hex-float
// literal so that each bit of the design is kept.
class TTableWriter
{
public:
    struct TEntry
    {
        TTableName Name;
        std::vector<double> Coeffs;
    };

    // Files are written to folder in a fixed order with fixed formatting; the
    // same entries give the same bytes. Returns false, with ErrorText set, when
    // a file cannot be written.
    bool Write(const QString &folder, const std::vector<TEntry> &entries);

    // The name of the generated source that holds the tables of family, part
    // (0-based) of parts.
    static QString SourceName(TTableName::TFamily family, int part);
    // Number of sources the family is split into.
    static int PartCount(TTableName::TFamily family);

    // The text of one generated file, by its file name; empty for an unknown
    // name. Write uses it for every file.
    static QByteArray FileText(const QString &fileName, const std::vector<TEntry> &entries);
    static QStringList FileNames();
    // Indices into entries of the tables that fileName holds (none for the
    // header and the catalogue).
    static std::vector<size_t> EntryIndices(const QString &fileName, const std::vector<TEntry> &entries);

    QString ErrorText;
};
