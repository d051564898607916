// The arguments of a benchmark, read from argv before anything else runs:
// before a QCoreApplication, a temporary folder or a file exists. A
// benchmark declares what it reads (options and operands, each with the kind
// of value it takes); the usage is built from those declarations. --help or
// -h prints it and ends the program (code 0); anything it cannot read (an
// unknown option, a missing value, zero or a word where a count or a length
// is read, an unknown name, a folder or file that starts with "-") prints
// what is wrong and the usage on stderr and ends it with code 2, so that no
// run goes on with a value read as 0 or an option taken for a folder.
//
// Plain C++ on purpose: the benchmarks of the signal libraries link no Qt.
#pragma once

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace bench {

class TArgs
{
public:
    // about: what the benchmark measures, printed under the usage line.
    explicit TArgs(std::string about) : mAbout(std::move(about)) {}

    // Declarations. A name starting with "-" is an option, any other an
    // operand; operands are read in the order declared, every one optional.
    // An option's name may carry the name of its value after a blank
    // ("--rounds n"); the usage shows it so.

    // A switch without a value.
    void Flag(const std::string& name, bool* target, const std::string& help)
    {
        Declare(name, help, false, [target](const std::string&, std::string&) { return *target = true; });
    }

    // A whole number from min to max (a count, a size): "0", "-1", "abc" or
    // "2x" are refused where min is 1.
    void Count(const std::string& name, int* target, const std::string& help, long long min = 1,
               long long max = 2147483647)
    {
        Declare(name, help, true, [target, min, max](const std::string& value, std::string& error) {
            long long n = 0;
            if (!ReadWhole(value, &n) || n < min || n > max) {
                error = "a whole number from " + std::to_string(min)
                        + (max < 2147483647 ? " to " + std::to_string(max) : std::string(" on"));
                return false;
            }
            *target = int(n);
            return true;
        });
    }

    // A number above 0 (a length in seconds or minutes), at most max when
    // given.
    void Number(const std::string& name, double* target, const std::string& help, double max = HUGE_VAL)
    {
        Declare(name, help, true, [target, max](const std::string& value, std::string& error) {
            double x = 0;
            if (!ReadPositive(value, &x) || x > max) {
                error = "a number above 0" + (std::isfinite(max) ? " and at most " + Shown(max) : std::string());
                return false;
            }
            *target = x;
            return true;
        });
    }

    // One of the names listed; the value shows as "a|b|c" unless the name
    // carries its own.
    void Name(const std::string& name, std::string* target, const std::vector<std::string>& names,
              const std::string& help)
    {
        std::string shown;
        for (const std::string& n : names)
            shown += (shown.empty() ? "" : "|") + n;
        Declare(name.find(' ') == std::string::npos && name[0] == '-' ? name + " " + shown : name, help, true,
                [target, names, shown](const std::string& value, std::string& error) {
                    for (const std::string& n : names)
                        if (value == n) {
                            *target = value;
                            return true;
                        }
                    error = "one of " + shown;
                    return false;
                });
    }

    // A file or folder that may not exist yet. Never one that starts with
    // "-": that is an option mistyped or misplaced.
    void Path(const std::string& name, std::string* target, const std::string& help)
    {
        Declare(name, help, true, [target](const std::string& value, std::string& error) {
            if (value.empty() || value[0] == '-') {
                error = "a path (not starting with \"-\")";
                return false;
            }
            *target = value;
            return true;
        });
    }

    // A folder that exists (where the benchmark makes its own below it).
    void Folder(const std::string& name, std::string* target, const std::string& help)
    {
        Existing(name, target, help, S_IFDIR, "an existing folder");
    }

    // A file that exists (one the benchmark reads).
    void File(const std::string& name, std::string* target, const std::string& help)
    {
        Existing(name, target, help, S_IFREG, "an existing file");
    }

    // Every operand after the declared ones, each handed to take, which
    // says what it wanted where it refuses one. shown: the operands as the
    // usage line shows them ("[seconds] [in:out ...]").
    void Rest(const std::string& shown, const std::string& help,
              std::function<bool(const std::string&, std::string& error)> take)
    {
        mRestShown = shown;
        mRestHelp = help;
        mRest = std::move(take);
    }

    // Reads argv; returns only when every argument was read.
    void Read(int argc, char** argv)
    {
        mProgram = argc > 0 ? argv[0] : "benchmark";
        const std::size_t slash = mProgram.rfind('/');
        if (slash != std::string::npos)
            mProgram.erase(0, slash + 1);
        std::size_t operand = 0;
        for (int i = 1; i < argc; ++i) {
            const std::string arg = argv[i];
            if (arg == "--help" || arg == "-h") {
                std::fputs(Usage().c_str(), stdout);
                std::exit(0);
            }
        }
        for (int i = 1; i < argc; ++i) {
            const std::string arg = argv[i];
            if (arg.size() > 1 && arg[0] == '-') {
                const std::size_t equals = arg.find('=');
                const std::string name = arg.substr(0, equals);
                TDeclared* option = Find(name);
                if (option == nullptr)
                    Refuse("unknown option " + arg);
                std::string value;
                if (option->TakesValue) {
                    if (equals != std::string::npos)
                        value = arg.substr(equals + 1);
                    else if (i + 1 < argc)
                        value = argv[++i];
                    else
                        Refuse(name + " needs a value (" + option->Shown + ")");
                } else if (equals != std::string::npos) {
                    Refuse(name + " takes no value");
                }
                Take(*option, name, value);
                continue;
            }
            while (operand < mDeclared.size() && mDeclared[operand].Name[0] == '-')
                ++operand;
            if (operand < mDeclared.size()) {
                Take(mDeclared[operand], mDeclared[operand].Name, arg);
                ++operand;
            } else if (mRest) {
                std::string error;
                if (!mRest(arg, error))
                    Refuse("\"" + arg + "\": " + error);
            } else {
                Refuse("unexpected argument \"" + arg + "\"");
            }
        }
    }

    // Whether the option or operand was given.
    bool Given(const std::string& name) const
    {
        for (const TDeclared& d : mDeclared)
            if (d.Name == name)
                return d.Given;
        return false;
    }

    // A combination the benchmark cannot run: what is wrong and the usage
    // on stderr, code 2.
    [[noreturn]] void Refuse(const std::string& what) const
    {
        std::fprintf(stderr, "%s: %s\n\n%s", mProgram.c_str(), what.c_str(), Usage().c_str());
        std::exit(2);
    }

    // The readers of the kinds above, for a Rest handler too.
    // A whole number of digits only: no sign, no blank, no suffix.
    static bool ReadWhole(const std::string& text, long long* n)
    {
        if (text.empty() || text.size() > 12 || text.find_first_not_of("0123456789") != std::string::npos)
            return false;
        *n = std::strtoll(text.c_str(), nullptr, 10);
        return true;
    }

    // A finite decimal number above 0 written out in full ("2", "0.5",
    // "1e3"): no blank, sign, hexadecimal, "inf" or "nan".
    static bool ReadPositive(const std::string& text, double* x)
    {
        if (text.empty() || text.find_first_not_of("0123456789.eE+-") != std::string::npos
            || !(std::isdigit(static_cast<unsigned char>(text[0])) || text[0] == '.'))
            return false;
        char* end = nullptr;
        errno = 0;
        *x = std::strtod(text.c_str(), &end);
        return errno == 0 && end == text.c_str() + text.size() && std::isfinite(*x) && *x > 0;
    }

    std::string Usage() const
    {
        std::string line = "usage: " + mProgram;
        bool options = false;
        std::string operands;
        for (const TDeclared& d : mDeclared) {
            if (d.Name[0] == '-')
                options = true;
            else
                operands += " [" + d.Name;
        }
        if (options)
            line += " [options]";
        line += operands;
        for (const TDeclared& d : mDeclared)
            if (d.Name[0] != '-')
                line += "]";
        if (!mRestShown.empty())
            line += " " + mRestShown;
        std::string text = line + "\n" + mAbout + "\n\n";
        std::size_t width = 10;
        for (const TDeclared& d : mDeclared)
            width = std::max(width, std::min<std::size_t>(d.Shown.size(), 18));
        const auto row = [&text, width](const std::string& left, const std::string& help) {
            text += "  " + left;
            if (left.size() > width)
                text += "\n  " + std::string(width, ' ');
            else
                text += std::string(width - left.size(), ' ');
            // Help lines after the first keep the column.
            std::string rest = help;
            for (std::size_t at; (at = rest.find('\n')) != std::string::npos;) {
                text += "  " + rest.substr(0, at) + "\n  " + std::string(width, ' ');
                rest.erase(0, at + 1);
            }
            text += "  " + rest + "\n";
        };
        for (const TDeclared& d : mDeclared)
            row(d.Shown, d.Help);
        if (!mRestShown.empty())
            row(mRestShown, mRestHelp);
        row("-h, --help", "this text; nothing is run");
        return text;
    }

private:
    struct TDeclared
    {
        std::string Name;   // "--rounds", or an operand's name
        std::string Shown;  // "--rounds n"
        std::string Help;
        bool TakesValue = false;
        bool Given = false;
        std::function<bool(const std::string&, std::string& error)> Take;
    };

    void Declare(const std::string& shown, const std::string& help, bool takesValue,
                 std::function<bool(const std::string&, std::string&)> take)
    {
        TDeclared d;
        d.Name = shown.substr(0, shown.find(' '));
        d.Shown = shown;
        d.Help = help;
        d.TakesValue = takesValue || d.Name[0] != '-';
        d.Take = std::move(take);
        mDeclared.push_back(std::move(d));
    }

    // A path that exists and is of `type` (S_IFDIR, S_IFREG); never one
    // starting with "-".
    void Existing(const std::string& name, std::string* target, const std::string& help, mode_t type,
                  const char* wanted)
    {
        Declare(name, help, true, [target, type, wanted](const std::string& value, std::string& error) {
            struct stat info{};
            if (value.empty() || value[0] == '-' || stat(value.c_str(), &info) != 0
                || (info.st_mode & S_IFMT) != type) {
                error = wanted;
                return false;
            }
            *target = value;
            return true;
        });
    }

    TDeclared* Find(const std::string& name)
    {
        for (TDeclared& d : mDeclared)
            if (d.Name == name && name[0] == '-')
                return &d;
        return nullptr;
    }

    void Take(TDeclared& d, const std::string& name, const std::string& value)
    {
        std::string error;
        if (!d.Take(value, error))
            Refuse(name + ": \"" + value + "\" is not " + error);
        d.Given = true;
    }

    static std::string Shown(double x)
    {
        char text[32];
        std::snprintf(text, sizeof text, "%g", x);
        return text;
    }

    std::string mAbout;
    std::string mProgram = "benchmark";
    std::vector<TDeclared> mDeclared;
    std::string mRestShown;
    std::string mRestHelp;
    std::function<bool(const std::string&, std::string&)> mRest;
};

} // namespace bench
