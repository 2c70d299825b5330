#!/usr/bin/env python3
"""Fails when two files of one compile batch (cmake/VelUnity.cmake) would see each other's file-local names.

A batch compiles its files as one translation unit, one after the other. A name a file keeps to itself
(in an unnamed namespace, `static` at namespace scope, a `const`/`constexpr` variable at namespace scope, a
`using` alias, `typedef` or namespace alias, a macro #defined in the .cpp) is then visible in the
files after it. The compiler reports most clashes (two definitions of one function or variable), but not
all: a helper of the same name with other parameters joins the overload set of a later file and may be
chosen there, and a macro silently rewrites a later file. So this check fails on:

  - a file-local name defined in two files of one batch (whatever the kinds and namespaces; an alias
    declared with the same words in both is allowed, as the language allows it);
  - a file-local name of one file used as a name (not after `.`, `->` or `::`) in a later file of the
    batch, where that file does not define it itself (it would find the first file's);
  - a macro #defined (and not #undef'd) in one file and named in a later file of the batch;
  - a file-local function of the same name as a function that a project header declares at namespace
    scope, where another file of the batch includes that header (directly or through other headers) and
    the file itself does not (the header's function then joins the file's overload set);
  - a `using namespace` at namespace scope in a file followed in its batch by a file that does not say
    the same itself (it changes the lookup of that file); namespaces of literal suffixes only
    (`std::chrono_literals`) are allowed.

It reads the sources as tokens (comments, strings and preprocessor lines understood), keeping track of
namespaces and braces; it does not preprocess or parse types, so it runs over the whole tree in seconds.
It cannot see: names made by macros (a helper defined through a macro); enumerators of unscoped enums;
`using` declarations (`using a::b;` names an entity declared elsewhere, the same in every file as a
rule); names other than functions that a header included by only one file of a batch brings in; a
macro of one file that changes a header included first by a later file (it checks only the later
files' own text); a
member of a local class that hides nothing. Declarations inside `#if` branches are read whether or not
they are compiled, which errs on the side of reporting. Redefinitions it misses still fail the batched
build itself; what neither catches is a new overload of the same name with other parameters, which is
why names are compared, not signatures.

Usage: check_unity_names.py BUILD/unity-batches.txt [--root DIR] [--list]
"""
import argparse
import collections
import os
import re
import sys

KEYWORDS = set(
    """alignas alignof asm auto bool break case catch char char8_t char16_t char32_t class const consteval
    constexpr constinit const_cast continue co_await co_return co_yield decltype default delete do double
    dynamic_cast else enum explicit export extern false float for friend goto if inline int long mutable
    namespace new noexcept nullptr operator private protected public register reinterpret_cast requires
    return short signed sizeof static static_assert static_cast struct switch template this thread_local
    throw true try typedef typeid typename union unsigned using virtual void volatile wchar_t while final
    override""".split()
)
ALIASES = ("alias", "typedef", "using", "namespace-alias")
SPECIFIERS = {"static", "inline", "constexpr", "const", "constinit", "thread_local", "extern", "volatile",
              "[[", "mutable", "consteval"}

TOKEN_RE = re.compile(
    r"""
    (?P<ws>[ \t\r\f\v]+)
  | (?P<nl>\n)
  | (?P<lcomment>//[^\n]*)
  | (?P<bcomment>/\*.*?\*/)
  | (?P<raw>(?:u8|u|U|L)?R"(?P<delim>[^(\s]*)\()
  | (?P<str>(?:u8|u|U|L)?"(?:[^"\\\n]|\\.)*")
  | (?P<chr>(?:u8|u|U|L)?'(?:[^'\\\n]|\\.)*')
  | (?P<num>\.?[0-9](?:[0-9a-zA-Z_.']|[eEpP][+-])*)
  | (?P<id>[A-Za-z_][A-Za-z_0-9]*)
  | (?P<punct>::|->|\.\.\.|[{}()\[\];,<>=*&.:~!%^|+\-/?#@\\$`])
    """,
    re.S | re.X,
)


def tokenize(text):
    """Yields (kind, value, line). Preprocessor lines come as one ('pp', text, line) token."""
    pos, line, at_line_start = 0, 1, True
    n = len(text)
    while pos < n:
        if at_line_start:
            m = re.compile(r"[ \t]*#").match(text, pos)
            if m:
                # A preprocessor line, with its continuations and comments.
                end = pos
                buf = []
                while True:
                    nl = text.find("\n", end)
                    if nl < 0:
                        nl = n
                    piece = text[end:nl]
                    buf.append(piece)
                    if piece.endswith("\\") and nl < n:
                        end = nl + 1
                        line += 1
                        continue
                    end = nl
                    break
                pp = " ".join(p.rstrip("\\") for p in buf)
                pp = re.sub(r"/\*.*?\*/", " ", pp)
                pp = re.sub(r"//.*", "", pp)
                # A block comment opened on the line and closed later.
                if "/*" in pp:
                    close = text.find("*/", end)
                    if close >= 0:
                        line += text.count("\n", end, close)
                        end = close + 2
                    pp = pp[: pp.find("/*")]
                yield ("pp", pp.strip(), line)
                pos = end
                at_line_start = False
                continue
        m = TOKEN_RE.match(text, pos)
        if not m:
            pos += 1
            continue
        kind = m.lastgroup
        val = m.group(0)
        if kind == "raw" or m.group("raw"):
            delim = m.group("delim")
            close = text.find(")" + delim + '"', m.end())
            if close < 0:
                close = n
            end = close + len(delim) + 2
            line += text.count("\n", pos, end)
            yield ("str", "", line)
            pos = end
            at_line_start = False
            continue
        pos = m.end()
        if kind == "nl":
            line += 1
            at_line_start = True
            continue
        if kind == "ws":
            continue
        if kind in ("lcomment", "bcomment"):
            line += val.count("\n")
            continue
        at_line_start = False
        if kind in ("str", "chr"):
            yield ("str", "", line)
        else:
            yield (kind, val, line)


class FileInfo:
    def __init__(self, path):
        self.path = path
        self.defs = collections.defaultdict(list)  # name -> [(kind, line)]
        self.macros = {}  # name -> line, those still defined at the end of the file
        self.using_namespace = []  # (namespace, line)
        self.uses = set()  # identifiers used as plain names
        self.funcs = set()  # functions declared at namespace scope, whatever their linkage
        self.includes = set()  # what its #include "..." lines name
        self.alias_text = {}  # alias name -> its declaration, the same in two files is no clash


def decl_names(head):
    """The names a namespace-scope declaration (its tokens up to ';' or its body) declares, with its kind."""
    toks = [t for t in head]
    # Drop attributes and template heads.
    out = []
    i = 0
    while i < len(toks):
        v = toks[i][1]
        if v == "[" and i + 1 < len(toks) and toks[i + 1][1] == "[":
            depth = 0
            while i < len(toks):
                if toks[i][1] == "[":
                    depth += 1
                elif toks[i][1] == "]":
                    depth -= 1
                    if depth == 0:
                        break
                i += 1
            i += 1
            continue
        if v == "template" and i + 1 < len(toks) and toks[i + 1][1] == "<":
            depth = 0
            i += 1
            while i < len(toks):
                if toks[i][1] == "<":
                    depth += 1
                elif toks[i][1] == ">":
                    depth -= 1
                    if depth == 0:
                        break
                elif toks[i][1] in ("(", ")"):
                    pass
                i += 1
            i += 1
            continue
        out.append(toks[i])
        i += 1
    toks = out
    # Leading macro calls without a semicolon (NAME(...) written on a line of its own).
    while len(toks) >= 2 and toks[0][0] == "id" and re.fullmatch(r"[A-Z_][A-Z0-9_]*", toks[0][1]) \
            and toks[1][1] == "(":
        depth = 0
        j = 1
        while j < len(toks):
            if toks[j][1] == "(":
                depth += 1
            elif toks[j][1] == ")":
                depth -= 1
                if depth == 0:
                    break
            j += 1
        toks = toks[j + 1:]
    if not toks:
        return [], False
    vals = [t[1] for t in toks]
    is_static = "static" in vals[: next((k for k, v in enumerate(vals) if v in ("(", "=", "{")), len(vals))]
    first = vals[0]
    if first == "using":
        if len(vals) >= 2 and vals[1] == "namespace":
            return [("using-namespace", "::".join(v for v in vals[2:] if v not in ("::", ";")))], is_static
        if len(vals) >= 3 and vals[2] == "=":
            return [("alias", vals[1])], True
        # using a::b;
        ids = [v for v in vals if re.fullmatch(r"[A-Za-z_]\w*", v) and v not in KEYWORDS]
        return ([("using", ids[-1])] if ids else []), True
    if first == "namespace":
        if len(vals) >= 3 and vals[2] == "=":
            return [("namespace-alias", vals[1])], True
        return [], False
    if first == "typedef":
        # The declarator: the identifier after '(*' or the last identifier.
        for k in range(len(vals) - 2):
            if vals[k] == "(" and vals[k + 1] in ("*", "&"):
                return [("typedef", vals[k + 2])], True
        ids = [v for v in vals if re.fullmatch(r"[A-Za-z_]\w*", v) and v not in KEYWORDS]
        return ([("typedef", ids[-1])] if ids else []), True
    if first in ("static_assert", "extern") and (first == "static_assert" or (len(vals) > 1 and toks[1][0] == "str")):
        return [], False
    # Skip the specifiers.
    k = 0
    while k < len(vals) and vals[k] in SPECIFIERS:
        k += 1
    if k < len(vals) and vals[k] == "enum" and k + 1 < len(vals) and vals[k + 1] in (":", "{"):
        return [], False
    if k < len(vals) and vals[k] in ("struct", "class", "union", "enum"):
        j = k + 1
        if j < len(vals) and vals[j] in ("class", "struct"):
            j += 1
        while j < len(vals) and (vals[j] == "alignas" or vals[j] == "["):
            j += 1
        if j < len(vals) and re.fullmatch(r"[A-Za-z_]\w*", vals[j]) and (j + 1 == len(vals) or vals[j + 1] in (
                "{", ":", ";", "final")):
            return [("type", vals[j])], is_static
    # A function or one or more variables: the identifier before '(' , '=', '{', '[', ',' or ';'.
    names = []
    depth_angle = 0
    j = k
    start = k
    while j < len(vals):
        v = vals[j]
        if v == "<":
            depth_angle += 1
        elif v == ">" and depth_angle:
            depth_angle -= 1
        elif depth_angle == 0 and v in ("(", "=", "{", "[", ",", ";"):
            if v == "(" and j + 2 < len(vals) and vals[j + 1] in ("*", "&") and re.fullmatch(
                    r"[A-Za-z_]\w*", vals[j + 2]) and j + 3 < len(vals) and vals[j + 3] == ")":
                names.append(("variable", vals[j + 2]))  # a pointer to function: type (*name)(...)
                break
            prev = vals[j - 1] if j - 1 >= start else None
            if prev and toks[j - 1][0] == "id" and prev not in KEYWORDS and j - 1 > start:
                # A qualified name, or a member called on what a macro returned
                # (`BENCHMARK(f)->Arg(1);`), declares nothing here.
                qualified = j - 2 >= 0 and vals[j - 2] in ("::", "->", ".")
                if not qualified:
                    kind = "function" if v == "(" else "variable"
                    names.append((kind, prev))
            elif prev and j - 2 >= start and vals[j - 2] == "operator":
                pass
            if v == ",":
                # Further declarators of the same declaration.
                start = j
                j += 1
                continue
            # Past the first declarator: skip its initializer or parameters to a top-level ','.
            depth = 0
            while j < len(vals):
                w = vals[j]
                if w in ("(", "[", "{"):
                    depth += 1
                elif w in (")", "]", "}"):
                    depth -= 1
                elif w == "," and depth == 0 and v != "(":
                    break
                j += 1
            if j < len(vals) and vals[j] == ",":
                start = j
                j += 1
                continue
            break
        j += 1
    # const/constexpr variables at namespace scope are local to their file.
    is_const = any(v in ("const", "constexpr") for v in vals[:k]) or (
        names and names[0][0] == "variable" and "const" in vals[: vals.index(names[0][1])]
        and "*" not in vals[: vals.index(names[0][1])])
    local = is_static or (names and names[0][0] == "variable" and is_const)
    return names, local


def scan(path):
    info = FileInfo(path)
    with open(path, encoding="utf-8", errors="replace") as f:
        text = f.read()
    toks = list(tokenize(text))
    # scope stack: 'ns', 'anon' or 'other'
    stack = []
    head = []
    prev_val = None
    i = 0
    n = len(toks)

    def at_namespace_scope():
        return all(s != "other" for s in stack)

    def in_anon():
        return "anon" in stack

    def record(names, local, line, text=""):
        for kind, name in names:
            if kind == "using-namespace":
                info.using_namespace.append((name, line))
                continue
            if kind == "using":
                continue  # a using-declaration names an entity declared elsewhere
            if kind == "function" and not in_anon():
                info.funcs.add(name)
            if local or in_anon() or kind in ALIASES:
                info.defs[name].append((kind, line))
                if kind in ALIASES:
                    info.alias_text[name] = text

    parens = 0
    while i < n:
        kind, val, line = toks[i]
        if kind == "pp":
            m = re.match(r'#\s*include\s*"([^"]+)"', val)
            if m:
                info.includes.add(m.group(1))
            m = re.match(r"#\s*(define|undef)\s+([A-Za-z_]\w*)", val)
            if m:
                if m.group(1) == "define":
                    info.macros[m.group(2)] = line
                    # Defined in this file: also a file-local name.
                    info.defs[m.group(2)].append(("macro", line))
                else:
                    info.macros.pop(m.group(2), None)
            i += 1
            continue
        if kind == "id" and prev_val not in (".", "->", "::"):
            info.uses.add(val)
        prev_val = val
        if not at_namespace_scope():
            if val == "{":
                stack.append("other")
            elif val == "}":
                stack.pop()
            i += 1
            continue
        if val in ("(", "["):
            parens += 1
        elif val in (")", "]"):
            parens -= 1
        if parens > 0 or val in (")", "]"):
            head.append(toks[i])
            i += 1
            continue
        if val == "{":
            vals = [t[1] for t in head]
            skipping = bool(head) and head[0][0] == "skip"
            if vals[:1] == ["namespace"] or (vals[:1] == ["inline"] and vals[1:2] == ["namespace"]):
                stack.append("ns" if len(vals) > (2 if vals[0] == "inline" else 1) else "anon")
                head = []
            elif vals[:1] == ["extern"] and len(head) == 2 and head[1][0] == "str":
                stack.append("ns")
                head = []
            else:
                names, local = ([], False) if skipping else decl_names(head + [toks[i]])
                record(names, local, head[0][2] if head else line)
                # Skip the body (tracking uses inside it).
                depth = 0
                while i < n:
                    k2, v2, _ = toks[i]
                    if k2 == "id" and prev_val not in (".", "->", "::"):
                        info.uses.add(v2)
                    if k2 == "pp":
                        m = re.match(r"#\s*(define|undef)\s+([A-Za-z_]\w*)", v2)
                        if m:
                            if m.group(1) == "define":
                                info.macros[m.group(2)] = toks[i][2]
                                info.defs[m.group(2)].append(("macro", toks[i][2]))
                            else:
                                info.macros.pop(m.group(2), None)
                    prev_val = v2
                    if v2 == "{":
                        depth += 1
                    elif v2 == "}":
                        depth -= 1
                        if depth == 0:
                            break
                    i += 1
                # A function body ends the declaration; a class body or braced initializer goes on to ';'.
                before_params = vals[: vals.index("(")] if "(" in vals else vals
                is_function = any(n_[0] == "function" for n_ in names) and "=" not in before_params
                head = [] if (is_function or not names or skipping) and not (vals and vals[0] in (
                    "struct", "class", "union", "enum", "typedef")) else [("skip", "", line)]
            i += 1
            continue
        if val == "}":
            if stack:
                stack.pop()
            head = []
            i += 1
            continue
        if val == ";":
            real = [t for t in head if t[0] != "skip"]
            if real and head[0][0] != "skip":
                names, local = decl_names(real + [toks[i]])
                record(names, local, real[0][2], " ".join(t[1] for t in real))
            head = []
            i += 1
            continue
        head.append(toks[i])
        i += 1
    return info


class HeaderIndex:
    """The project's headers: the functions each declares at namespace scope (a file-local function of the
    same name joins their overload set in a batch where another file sees the header) and what each
    includes, so that a file is known to see every header it reaches through other headers."""

    def __init__(self):
        self.declared_in = collections.defaultdict(list)  # function -> [header]
        self.includes = {}  # header -> what its #include "..." lines name
        self.by_name = collections.defaultdict(list)  # file name -> [header]
        self._resolved = {}
        self._reached = {}

    def add(self, rel, info):
        for func in info.funcs:
            self.declared_in[func].append(rel)
        self.includes[rel] = info.includes
        self.by_name[os.path.basename(rel)].append(rel)

    def resolve(self, inc):
        if inc not in self._resolved:
            self._resolved[inc] = [h for h in self.by_name.get(os.path.basename(inc), [])
                                   if h == inc or h.endswith("/" + inc)]
        return self._resolved[inc]

    def reached(self, info):
        """Every project header the file includes, directly or through other headers."""
        if info.path not in self._reached:
            seen = set()
            todo = list(info.includes)
            while todo:
                for header in self.resolve(todo.pop()):
                    if header not in seen:
                        seen.add(header)
                        todo.extend(self.includes.get(header, ()))
            self._reached[info.path] = seen
        return self._reached[info.path]


def header_functions(root):
    """The HeaderIndex of the headers under src/ and tests/."""
    index = HeaderIndex()
    for top in ("src", "tests"):
        for folder, _, names in os.walk(os.path.join(root, top)):
            for name in sorted(names):
                if name.endswith(".h"):
                    path = os.path.join(folder, name)
                    index.add(os.path.relpath(path, root), scan(path))
    return index


def batch_problems(batch, infos, headers):
    """The clashes between the files of one batch (FileInfo of each, in batch order)."""
    problems = []
    owners = collections.defaultdict(list)
    for info in infos:
        for name, where in info.defs.items():
            owners[name].append((info, where[0]))
    for name, owned in sorted(owners.items()):
        if len(owned) > 1 and all(w[0] in ALIASES for _, w in owned) and len(
                {o.alias_text.get(name) for o, _ in owned}) == 1:
            continue  # the same alias declared again: allowed, and it means the same in every file
        if len(owned) > 1:
            places = ", ".join(f"{o.path}:{w[1]} ({w[0]})" for o, w in owned)
            problems.append(f"{batch}: '{name}' is defined in {places}")
    for info in infos:
        for name, where in info.defs.items():
            if where[0][0] != "function":
                continue
            for header in headers.declared_in.get(name, []):
                if header in headers.reached(info):
                    continue  # the file sees that function on its own too
                others = [o.path for o in infos if o is not info and header in headers.reached(o)]
                if others:
                    problems.append(f"{batch}: '{name}' of {info.path}:{where[0][1]} is also declared in "
                                    f"{header}, which {others[0]} of the batch includes")
    for idx, info in enumerate(infos):
        for later in infos[idx + 1:]:
            for name, where in info.defs.items():
                if where[0][0] == "namespace-alias":
                    continue  # a namespace alias declared again for another namespace fails to compile
                if name in later.uses and name not in later.defs and not (
                        where[0][0] in ALIASES and later.alias_text.get(name) == info.alias_text.get(name)):
                    what = "macro" if name in info.macros else where[0][0]
                    problems.append(f"{batch}: '{name}' ({what}) of {info.path}:{where[0][1]} is named in "
                                    f"{later.path}, which comes after it in the batch")
            for name, line in info.macros.items():
                if name in later.uses and name not in info.defs:
                    problems.append(f"{batch}: macro '{name}' of {info.path}:{line} is named in {later.path}")
        if idx + 1 < len(infos):
            for ns, line in info.using_namespace:
                if ns.endswith("_literals"):
                    continue  # literal suffixes only, reserved to the standard library
                if all(ns in (u for u, _ in later.using_namespace) for later in infos[idx + 1:]):
                    continue  # every later file says the same itself
                problems.append(f"{batch}: 'using namespace {ns}' at namespace scope in {info.path}:{line} "
                                f"reaches the files after it in the batch")
    return problems


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("manifest")
    ap.add_argument("--root", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    ap.add_argument("--list", action="store_true", help="print the file-local names of every file")
    args = ap.parse_args()
    batches = collections.OrderedDict()
    with open(args.manifest, encoding="utf-8") as f:
        for row in f:
            row = row.rstrip("\n")
            if not row:
                continue
            batch, path = row.split("\t")
            batches.setdefault(batch, []).append(path)
    cache = {}
    problems = []
    headers = header_functions(args.root)
    for batch, files in batches.items():
        if len(files) < 2:
            continue
        infos = []
        for rel in files:
            if rel not in cache:
                cache[rel] = scan(os.path.join(args.root, rel))
            infos.append(cache[rel])
        if args.list:
            for info in infos:
                for name, where in sorted(info.defs.items()):
                    print(f"{batch}\t{info.path}\t{name}\t{','.join(k for k, _ in where)}")
        problems += batch_problems(batch, infos, headers)
    seen = set()
    for p in problems:
        if p not in seen:
            seen.add(p)
            print(p)
    if seen:
        print(f"{len(seen)} clash(es) between files of one batch; configure again (the batches are planned "
              f"around clashes at configure time), rename the file-local names, or list the file in "
              f"cmake/UnityAlone.txt with the reason", file=sys.stderr)
        return 1
    print(f"no clashes in {sum(1 for f in batches.values() if len(f) > 1)} batches")
    return 0


if __name__ == "__main__":
    sys.exit(main())
