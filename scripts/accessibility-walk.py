#!/usr/bin/python3
# The AT-SPI side of scripts/accessibility-walk.
#   tree         every node of the program's windows, with per window the nodes walked and the
#                interactive ones named and unnamed (a menu item whose name holds its key counts unnamed)
#   events SECS  the program's events on the bus for SECS seconds
#   wake         only connects, which starts the accessibility bus
import sys, time, threading
import pyatspi
from gi.repository import GLib

INTERACTIVE = {
    pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_TOGGLE_BUTTON, pyatspi.ROLE_CHECK_BOX, pyatspi.ROLE_RADIO_BUTTON,
    pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY, pyatspi.ROLE_PASSWORD_TEXT, pyatspi.ROLE_COMBO_BOX,
    pyatspi.ROLE_SPIN_BUTTON, pyatspi.ROLE_LIST, pyatspi.ROLE_TREE, pyatspi.ROLE_TABLE, pyatspi.ROLE_TREE_TABLE,
    pyatspi.ROLE_MENU_ITEM, pyatspi.ROLE_MENU, pyatspi.ROLE_PAGE_TAB, pyatspi.ROLE_SLIDER, pyatspi.ROLE_LINK,
    pyatspi.ROLE_ICON, pyatspi.ROLE_IMAGE,
}

def app():
    d = pyatspi.Registry.getDesktop(0)
    for a in d:
        if a is not None and a.name and 'quorrel' in a.name.lower():
            return a
    return None

def text_of(n):
    try:
        t = n.queryText()
        return t.getText(0, t.characterCount)
    except Exception:
        return None

def walk(node, depth, stats, out):
    try:
        role = node.getRole(); name = node.name or ''
        st = node.getState()
    except Exception:
        return
    stats['walked'] += 1
    showing = st.contains(pyatspi.STATE_SHOWING)
    if role in INTERACTIVE and (showing or role == pyatspi.ROLE_MENU_ITEM):
        stats['interactive'] += 1
        if name.strip() and '\t' not in name:
            stats['named'] += 1
        else:
            stats['unnamed'] += 1
            stats['unnamed_list'].append(f"{node.getRoleName()} (parent: {node.parent.getRoleName() if node.parent else '-'} '{node.parent.name if node.parent else ''}')")
    labelled = ''
    try:
        for r in node.getRelationSet():
            if r.getRelationType() == pyatspi.RELATION_LABELLED_BY:
                labelled = ' labelled-by=' + repr(r.getTarget(0).name)
    except Exception:
        pass
    txt = text_of(node) if role in (pyatspi.ROLE_PASSWORD_TEXT, pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY) else None
    out.append('  ' * depth + f"{node.getRoleName()} {name!r}{labelled}" + (f" text={txt!r}" if txt is not None else '') + ('' if showing else ' [not showing]'))
    if depth > 40:
        return
    try:
        n = node.childCount
    except Exception:
        n = 0
    for i in range(min(n, 400)):
        try:
            c = node.getChildAtIndex(i)
        except Exception:
            c = None
        if c is not None:
            walk(c, depth + 1, stats, out)

def tree(label=''):
    a = app()
    if a is None:
        print("no quorrel app on the bus"); return
    for w in a:
        stats = dict(walked=0, interactive=0, named=0, unnamed=0, unnamed_list=[])
        out = []
        walk(w, 0, stats, out)
        print(f"== window {w.getRoleName()} {w.name!r}: walked {stats['walked']}, interactive {stats['interactive']}, named {stats['named']}, unnamed {stats['unnamed']}")
        for u in stats['unnamed_list']:
            print("   UNNAMED:", u)
        print('\n'.join(out))

def events(seconds):
    seen = []
    def cb(e):
        try:
            src = e.source
            if src is None or src.getApplication() is None or 'quorrel' not in (src.getApplication().name or '').lower():
                return
            seen.append(f"{e.type} src={src.getRoleName()} {src.name!r} detail1={e.detail1} detail2={e.detail2} any_data={e.any_data!r}")
        except Exception as ex:
            seen.append(f"{e.type} (err {ex})")
    types = ["object:text-changed", "object:text-caret-moved", "object:state-changed", "object:property-change",
             "object:children-changed", "focus:", "window:", "object:text-selection-changed", "object:active-descendant-changed"]
    for t in types:
        pyatspi.Registry.registerEventListener(cb, t)
    GLib.timeout_add(int(seconds * 1000), lambda: (pyatspi.Registry.stop(), False)[1])
    pyatspi.Registry.start()
    for s in seen:
        print("EVENT", s)
    sys.stdout.flush()

if __name__ == '__main__':
    mode = sys.argv[1]
    if mode == 'tree':
        tree()
    elif mode == 'events':
        events(float(sys.argv[2]))
    else:
        pyatspi.Registry.getDesktop(0)
