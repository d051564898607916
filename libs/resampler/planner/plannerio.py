"""What the table-stage planners share: reading chain sources, the rate
rule, and writing (or checking) the files they plan."""

import os
import re
import sys

ARRAY_RE = re.compile(r'constexpr TStageDesc (k\w+)\[\] = \{(.*?)\n\};', re.S)


def read_chains(tool, path, stage_re, chain_re):
    """The chains of a chain source: [(chain fields..., [stage...])], the
    groups of chain_re but its last (the array name) followed by the stages
    that array holds, each stage the groups of stage_re, numbers as int."""
    with open(path, encoding='utf-8') as f:
        text = f.read()
    arrays = {}
    for name, body in ARRAY_RE.findall(text):
        arrays[name] = [tuple(int(g) if g.isdigit() else g for g in m) for m in stage_re.findall(body)]
    chains = []
    for match in chain_re.findall(text):
        name = match[-1]
        if not arrays.get(name):
            raise SystemExit('%s: no stages for %s' % (tool, name))
        chains.append(tuple(match[:-1]) + (arrays[name],))
    return chains


def check_rate(tool, in_rate, out, stages):
    """The input rate times every stage's L/M (fields 1 and 2) gives the
    output rate, in 1 to 20 stages."""
    num, den = in_rate, 1
    for stage in stages:
        num *= stage[1]
        den *= stage[2]
    if num % den or num // den != out:
        raise SystemExit('%s: %d -> %d does not reach its rate' % (tool, in_rate, out))
    if not 1 <= len(stages) <= 20:
        raise SystemExit('%s: %d -> %d has %d stages' % (tool, in_rate, out, len(stages)))


def run(argv, tool, doc, outputs):
    """`tool OUTDIR` writes the planned files; `tool --check OUTDIR` exits 1
    unless OUTDIR holds exactly what it would write."""
    check = len(argv) == 3 and argv[1] == '--check'
    if not check and len(argv) != 2:
        sys.stderr.write(doc)
        return 2
    folder = argv[-1]
    failed = False
    for name, text in sorted(outputs().items()):
        path = os.path.join(folder, name)
        if check:
            try:
                with open(path, encoding='utf-8') as f:
                    same = f.read() == text
            except OSError:
                same = False
            if not same:
                sys.stderr.write('%s: %s differs from the plan\n' % (tool, path))
                failed = True
            else:
                print('%s: %s as planned' % (tool, name))
        else:
            with open(path, 'w', encoding='utf-8', newline='\n') as f:
                f.write(text)
    return 1 if failed else 0
