// ostrand_design: designs every coefficient table of the resampler from its
// name and writes the table library's sources, or prints the quality report.
//
//   ostrand_design --write <folder>      write the generated sources
//   ostrand_design --report [--family K] print one line per table
//   ostrand_design --name <table>        print one table's coefficients
// --jobs <n> designs n tables at a time; the result does not depend on it.

#include "tablelist.h"
#include "tfilterresponse.h"
#include "ttabledesigner.h"
#include "ttablename.h"
#include "ttablereport.h"
#include "ttablewriter.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTextStream>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

// Parses the whole list before any design starts, so one bad name costs no design time. Entry i
// stays with TableNames[i] whatever order the designs finish in, which keeps the result
// independent of jobs. On false, error holds the message and entries may be only partly filled.
bool designAll(std::vector<TTableWriter::TEntry> &entries, int jobs, QString &error)
{
    entries.assign(size_t(TableNameCount), TTableWriter::TEntry());
    for (int i = 0; i < TableNameCount; ++i)
        if (!entries[size_t(i)].Name.Parse(QString::fromLatin1(TableNames[i]))) {
            error = entries[size_t(i)].Name.ErrorText;
            return false;
        }
    // Longest first so the threads finish together.
    std::vector<int> order(static_cast<size_t>(TableNameCount));
    for (int i = 0; i < TableNameCount; ++i)
        order[size_t(i)] = i;
    // Only the index list is sorted, because the entries must keep the list order for the writer
    // and the report. Lengths 100, 300, 200 give the order 1, 2, 0; equal lengths keep their list
    // order.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return entries[size_t(a)].Name.Length > entries[size_t(b)].Name.Length;
    });
    // The atomic increment hands each k to exactly one thread. A thread writes only the entry and
    // the error string of its own index, and neither vector is resized while threads run, so no
    // lock is needed.
    std::atomic<int> next{0};
    std::vector<QString> errors(static_cast<size_t>(TableNameCount));
    auto work = [&]() {
        for (int k = next++; k < TableNameCount; k = next++) {
            const int i = order[size_t(k)];
            TTableDesigner::TResult result;
            if (TTableDesigner::Design(entries[size_t(i)].Name, result, &errors[size_t(i)]))
                entries[size_t(i)].Coeffs = std::move(result.Coeffs);
        }
    };
    std::vector<std::thread> threads;
    // Starts at 1 because the calling thread works too: jobs 4 starts three threads, jobs 1 starts
    // none.
    for (int t = 1; t < jobs; ++t)
        threads.emplace_back(work);
    work();
    for (std::thread &t : threads)
        t.join();
    // Read only after every join. The scan follows the list, not the order of failure, so with
    // several failures the reported one does not depend on timing.
    for (const QString &e : errors)
        if (!e.isEmpty()) {
            error = e;
            return false;
        }
    return true;
}

} // namespace

// Exit codes: 0 for success, 1 for a failed parse, design or write, 2 for bad usage. --name wins
// over --write and --report and returns before the full list is designed. --write and --report can
// be combined and then share one design run, with the files written first.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    QTextStream out(stdout);
    QTextStream err(stderr);
    int jobs = std::max(1, QThread::idealThreadCount());
    QString writeFolder;
    QString family;
    QString single;
    bool report = false;
    for (int i = 1; i < args.size(); ++i) {
        const QString &a = args[i];
        // An option that takes a value matches only when another argument follows, so a trailing
        // --write ends in the usage text. For --jobs, text that is not a number converts to 0 and
        // is raised to 1.
        if (a == QLatin1String("--write") && i + 1 < args.size())
            writeFolder = args[++i];
        else if (a == QLatin1String("--report"))
            report = true;
        else if (a == QLatin1String("--family") && i + 1 < args.size())
            family = args[++i];
        else if (a == QLatin1String("--name") && i + 1 < args.size())
            single = args[++i];
        else if (a == QLatin1String("--jobs") && i + 1 < args.size())
            jobs = std::max(1, args[++i].toInt());
        else {
            err << "usage: ostrand_design --write <folder> | --report [--family <key>] | --name <table>"
                   " [--jobs <n>]\n";
            return 2;
        }
    }

    if (!single.isEmpty()) {
        TTableName name;
        if (!name.Parse(single)) {
            err << name.ErrorText << "\n";
            return 1;
        }
        TTableDesigner::TResult result;
        QString error;
        if (!TTableDesigner::Design(name, result, &error)) {
            err << error << "\n";
            return 1;
        }
        TFilterResponse response;
        response.Measure(result.Coeffs.data(), int(result.Coeffs.size()), name.Rate, name.PassEdge, name.StopEdge);
        out << "rate " << name.Rate << " pass " << name.PassEdge << " stop " << name.StopEdge << " att "
            << name.Attenuation << " tol " << name.Tolerance << " N " << name.Length << " delta "
            << double(result.Delta) << " iterations " << result.Iterations
            << (result.Converged ? " converged" : " not converged") << (result.KaiserFallback ? " kaiser" : "")
            << "\n";
        out << TTableReport::Header() << "\n" << TTableReport::Line(name, response) << "\n";
        // 17 significant digits are enough to read back exactly the same double.
        for (double c : result.Coeffs)
            out << QString::asprintf("%.17g\n", c);
        return 0;
    }

    std::vector<TTableWriter::TEntry> entries;
    QString error;
    if (!designAll(entries, jobs, error)) {
        err << error << "\n";
        return 1;
    }
    if (!writeFolder.isEmpty()) {
        TTableWriter writer;
        if (!writer.Write(writeFolder, entries)) {
            err << writer.ErrorText << "\n";
            return 1;
        }
    }
    if (report) {
        out << TTableReport::Header() << "\n";
        for (const TTableWriter::TEntry &e : entries) {
            // The filter limits only the printed lines; every table has been designed by now. A
            // key that matches no family leaves just the header.
            if (!family.isEmpty() && family != QLatin1String(TTableName::FamilyKey(e.Name.Family)))
                continue;
            TFilterResponse response;
            response.Measure(e.Coeffs.data(), int(e.Coeffs.size()), e.Name.Rate, e.Name.PassEdge, e.Name.StopEdge);
            out << TTableReport::Line(e.Name, response) << "\n";
        }
    }
    return 0;
}
