#!/usr/bin/env python3
"""Turns a program's own `--help` and `--version` into its manual page or its
bash completion, so that neither can drift from what the program says.

    help-pages.py man PROGRAM OUT.1.gz
    help-pages.py completion PROGRAM OUT

The help is read in this shape (both programs print it so):

    usage: NAME [OPTIONS] ...           synopsis lines, continued indented
           NAME other-form ...

    What the program does.              description paragraphs

    Heading (a note):                   a section: paragraphs and items
      TERM  description                 an item; its description goes on
            continued description       on lines indented deeper

Items under "Options" are options, items under a heading that names
operations are operations (their first word is the name); other items
(files, exit codes, example commands) are written as they stand.
"""

import gzip
import re
import subprocess
import sys
from dataclasses import dataclass, field


@dataclass
class Item:
    term: str
    text: list = field(default_factory=list)


@dataclass
class Section:
    title: str
    note: str = ""
    paragraphs: list = field(default_factory=list)
    items: list = field(default_factory=list)


@dataclass
class Help:
    name: str
    synopsis: list
    description: list
    sections: list

    def section(self, prefix):
        return next((s for s in self.sections if s.title.lower().startswith(prefix)), None)

    def options(self):
        s = self.section("options")
        return s.items if s else []

    def operations(self):
        return [i for s in self.sections if "operations" in s.title.lower() for i in s.items]


HEADING = re.compile(r"^(\S[^:]*?)(?:\s*\((.*)\))?:$")
ITEM = re.compile(r"^  (\S.*?)(?:\s{2,}(\S.*))?$")


def run(program, option):
    env = {"QT_QPA_PLATFORM": "offscreen", "LANG": "C.UTF-8", "PATH": "/usr/bin:/bin"}
    done = subprocess.run([program, option], capture_output=True, text=True, env=env, timeout=60)
    if done.returncode != 0 or not done.stdout.strip():
        sys.exit(f"help-pages: {program} {option} failed ({done.returncode}): {done.stderr.strip()}")
    return done.stdout


def paragraphs(lines):
    out, current = [], []
    for line in lines + [""]:
        if line.strip():
            current.append(line.strip())
        elif current:
            out.append(" ".join(current))
            current = []
    return out


def parse(text):
    lines = text.rstrip("\n").split("\n")
    if not lines[0].startswith("usage: "):
        sys.exit("help-pages: the help does not start with 'usage: '")
    synopsis = [lines[0][len("usage: "):].strip()]
    i = 1
    while i < len(lines) and lines[i].startswith(" ") and lines[i].strip():
        synopsis.append(lines[i].strip())
        i += 1
    name = synopsis[0].split()[0]

    description, sections, loose = [], [], []
    section, item = None, None
    for line in lines[i:]:
        heading = HEADING.match(line)
        if heading:
            if section is None:
                description = paragraphs(loose)
            else:
                section.paragraphs += paragraphs(loose)
            loose, item = [], None
            section = Section(heading.group(1), heading.group(2) or "")
            sections.append(section)
            continue
        if section is not None and line.startswith("  ") and not line.startswith("   "):
            match = ITEM.match(line)
            item = Item(match.group(1).strip(), [match.group(2)] if match.group(2) else [])
            section.items.append(item)
        elif item is not None and line.startswith("   ") and line.strip():
            item.text.append(line.strip())
        else:
            item = None
            loose.append(line)
    if section is None:
        description = paragraphs(loose)
    else:
        section.paragraphs += paragraphs(loose)
    return Help(name, synopsis, description, sections)


# ---- manual page --------------------------------------------------------------

def roff_text(text):
    """Plain text for roff: backslashes escaped, option dashes as minus signs."""
    text = text.replace("\\", "\\e")
    text = re.sub(r"(?<![\w-])(--?)(?=\w)", lambda m: "\\-" * len(m.group(1)), text)
    return text


def roff_line(text):
    text = roff_text(text)
    return "\\&" + text if text[:1] in (".", "'") else text


def roff_bold(text):
    return "\\fB" + text.replace("\\", "\\e").replace("-", "\\-") + "\\fR"


def roff_term(term):
    """The name and the options in bold, the placeholders in italics."""
    out = []
    for n, token in enumerate(re.split(r"(\s+|\[|\]|\.\.\.|=|,)", term)):
        escaped = token.replace("\\", "\\e").replace("-", "\\-")
        if n == 0 or token.startswith("-"):
            out.append(roff_bold(token))
        elif any(c.isalpha() for c in token):
            out.append("\\fI" + escaped + "\\fR")
        else:
            out.append(escaped)
    return "".join(out)


def man_page(help_text, version_text):
    h = parse(help_text)
    version = version_text.split("\n")[0].split()[-1]
    summary = h.description[0].split(". ")[0].rstrip(".") if h.description else h.name
    summary = summary[0].lower() + summary[1:]
    name = h.name.replace("-", "\\-")
    out = [
        f'.TH {name.upper()} 1 "" "tessik {version}" "User Commands"',
        ".nh",  # no hyphenation inside option names
        ".ad l",
        ".SH NAME",
        f"{name} \\- {roff_text(summary)}",
        ".SH SYNOPSIS",
    ]
    for n, line in enumerate(h.synopsis):
        if n:
            out.append(".br")
        out.append(roff_term(line))
    out.append(".SH DESCRIPTION")
    for n, paragraph in enumerate(h.description):
        if n:
            out.append(".PP")
        out.append(roff_line(paragraph))
    for s in h.sections:
        out.append(".SH " + roff_text(s.title.upper()))
        for paragraph in ([s.note[0].upper() + s.note[1:] + "."] if s.note else []) + s.paragraphs:
            out.append(".PP")
            out.append(roff_line(paragraph))
        # Options and operations name placeholders; other terms (files, exit
        # codes, example commands) are written as they stand.
        syntax = s.title.lower().startswith("options") or "operations" in s.title.lower()
        compact = s.items and not any(item.text for item in s.items)  # a bare list: no gaps
        for n, item in enumerate(s.items):
            out.append(".TP")
            out.append(roff_term(item.term) if syntax else roff_bold(item.term))
            out.extend(roff_line(line) for line in item.text)
            if compact and n == 0:
                out.append(".PD 0")
        if compact:
            out.append(".PD")
    return "\n".join(out) + "\n"


# ---- bash completion ------------------------------------------------------------

OPTION = re.compile(r"(--[A-Za-z0-9][\w-]*)(\[?=)?([A-Z][A-Z_]*)?\]?(?:\s+([A-Z][A-Z_]*)\b)?")


@dataclass
class Option:
    name: str
    value: str = ""         # its placeholder (DIR, FOLDER, FILE, ...), empty for a switch
    attached: bool = False  # written --name=VALUE
    optional: bool = False  # the attached value may be left out

    def words(self):
        if not self.attached:
            return [self.name]
        return [self.name, self.name + "="] if self.optional else [self.name + "="]


def option_words(term):
    """The options an item or synopsis line names."""
    found = []
    for m in OPTION.finditer(term):
        name, eq, attached_value, separate_value = m.groups()
        if eq:
            found.append(Option(name, attached_value or "", True, eq.startswith("[")))
        else:
            found.append(Option(name, separate_value or ""))
    return found


def value_cases(options, indent):
    """`case "$prev"` arms completing an option's value: folders, files, or nothing."""
    kinds = {"DIR": "_filedir -d; return", "FOLDER": "_filedir -d; return", "FILE": "_filedir; return"}
    arms = {}
    for o in options:
        if o.value:
            arms.setdefault(kinds.get(o.value, "return"), set()).add(o.name)
    return [f"{indent}{'|'.join(sorted(names))}) {action} ;;" for action, names in sorted(arms.items())]


def completion(help_text):
    h = parse(help_text)
    func = "_" + re.sub(r"\W", "_", h.name)
    global_options = [o for item in h.options() for o in option_words(item.term)]
    operations = {}
    for item in h.operations():
        operations.setdefault(item.term.split()[0], []).extend(option_words(item.term))
    for line in h.synopsis[1:]:  # other forms: "NAME operation --option VALUE ..."
        words = line.split()
        if len(words) > 1 and not words[1].startswith("-"):
            operations.setdefault(words[1], []).extend(option_words(line))

    def candidates(options):
        return " ".join(dict.fromkeys(w for o in options for w in o.words()))

    # With -s, "--name=value" arrives as prev="--name" and cur="value".
    separate = [o for o in global_options if o.value and not o.attached]
    attached = [o for o in global_options if o.value and o.attached]
    lines = [
        f"# bash completion for {h.name}; generated from `{h.name} --help` when the program is built.",
        f"{func}()",
        "{",
        "    local cur prev words cword split",
        "    _init_completion -s || return",
        "",
        "    # The operation is the first word that is neither an option nor an option's value.",
        "    local i operation=",
        "    for ((i = 1; i < cword; i++)); do",
        '        case "${words[i]}" in',
    ]
    if separate:
        lines.append(f"            {'|'.join(sorted({o.name for o in separate}))}) ((i++)) ;;")
    lines += [
        "            -*) ;;",
        '            *) operation="${words[i]}"; break ;;',
        "        esac",
        "    done",
        "",
        '    case "$prev" in',
        *value_cases(separate, "        "),
        "    esac",
    ]
    if attached:
        lines += [
            '    if [[ -n "$split" ]]; then',
            '        case "$prev" in',
            *value_cases(attached, "            "),
            "        esac",
            "    fi",
        ]
    lines += [
        "",
        '    if [[ -z "$operation" ]]; then',
        '        if [[ "$cur" == -* ]]; then',
        f'            COMPREPLY=($(compgen -W "{candidates(global_options)}" -- "$cur"))',
        '            [[ "${COMPREPLY-}" == *= ]] && compopt -o nospace',
        "        else",
        f'            COMPREPLY=($(compgen -W "{" ".join(sorted(operations))}" -- "$cur"))',
        "        fi",
        "        return",
        "    fi",
        "",
        '    case "$operation" in',
    ]
    for name, options in sorted(operations.items()):
        if not options:
            continue
        lines += [
            f"        {name})",
            '            case "$prev" in',
            *value_cases(options, "                "),
            "            esac",
            '            if [[ "$cur" == -* ]]; then',
            f'                COMPREPLY=($(compgen -W "{candidates(options)}" -- "$cur"))',
            "                return",
            "            fi",
            "            ;;",
        ]
    lines += [
        "    esac",
        "    _filedir",
        "} &&",
        f"    complete -F {func} {h.name}",
    ]
    return "\n".join(lines) + "\n"


def main():
    if len(sys.argv) != 4 or sys.argv[1] not in ("man", "completion"):
        sys.exit(__doc__)
    kind, program, out = sys.argv[1:]
    help_text = run(program, "--help")
    if kind == "man":
        page = man_page(help_text, run(program, "--version")).encode("utf-8")
        # mtime 0 and no file name: the same page gives the same bytes.
        with open(out, "wb") as f, gzip.GzipFile(filename="", mode="wb", fileobj=f, mtime=0, compresslevel=9) as z:
            z.write(page)
    else:
        with open(out, "w", encoding="utf-8") as f:
            f.write(completion(help_text))


if __name__ == "__main__":
    main()
