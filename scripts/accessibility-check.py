#!/usr/bin/python3
"""Lists the window's controls as a screen reader sees them over AT-SPI, tab by tab, and
fails when a control of a tab has no name. Run inside scripts/accessibility-check.sh."""
import sys
import time

import pyatspi

CONTROL_ROLES = {
    pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_CHECK_BOX, pyatspi.ROLE_RADIO_BUTTON, pyatspi.ROLE_TEXT,
    pyatspi.ROLE_ENTRY, pyatspi.ROLE_COMBO_BOX, pyatspi.ROLE_LIST, pyatspi.ROLE_SPIN_BUTTON,
    pyatspi.ROLE_TOGGLE_BUTTON, pyatspi.ROLE_PAGE_TAB, pyatspi.ROLE_LIST_BOX,
}


def find_app():
    for _ in range(100):
        desktop = pyatspi.Registry.getDesktop(0)
        for app in desktop:
            if app is not None and app.name.lower().startswith("quillet"):
                return app
        time.sleep(0.2)
    sys.exit("accessibility-check: the window did not appear on the accessibility bus")


def walk(node, depth=0):
    yield node, depth
    for child in node:
        if child is not None:
            yield from walk(child, depth + 1)


def label_of(node):
    """The name of the label a control is labelled by (Qt names a combo box by its value)."""
    for relation in node.getRelationSet():
        if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY and relation.getNTargets() > 0:
            return relation.getTarget(0).name
    return ""


def main():
    app = find_app()
    tab_names = []
    for node, _ in walk(app):
        if node.getRole() == pyatspi.ROLE_PAGE_TAB:
            tab_names.append(node.name)
    missing = 0
    pages = 0
    for node, depth in walk(app):
        role = node.getRole()
        if role not in (pyatspi.ROLE_PAGE_TAB, pyatspi.ROLE_PAGE_TAB_LIST) and node.name in tab_names:
            pages += 1
            print(f"== {node.name}")
            continue
        if role not in CONTROL_ROLES or role == pyatspi.ROLE_PAGE_TAB:
            continue
        parent = node.parent
        if role == pyatspi.ROLE_LIST and parent is not None and parent.getRole() == pyatspi.ROLE_COMBO_BOX:
            continue  # the drop-down list of a combo box
        name = node.name.strip()
        label = label_of(node)
        shown = f"{name!r}" + (f" labelled {label!r}" if label and label != name else "")
        print(f"   {node.getRoleName():14} {shown}")
        if not name:
            missing += 1
    print(f"{len(tab_names)} tabs ({pages} pages found), {missing} controls without a name")
    sys.exit(1 if missing or pages != 5 else 0)


main()
