#!/usr/bin/python3
"""Lists the window's controls as a screen reader sees them over AT-SPI, tab by tab, then the
combo boxes, the status text and the menus; fails when a control of a tab has no name, a combo
box is not named by its label, the status text cannot be read or a menu is missing. Run inside
scripts/accessibility-check.sh."""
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
    problems = missing + (pages != 5)
    problems += check_combo_boxes(app) + check_status(app) + check_menus(app)
    sys.exit(1 if problems else 0)


def check_combo_boxes(app):
    """A combo box is named by its label, not by the entry it shows."""
    wrong = 0
    for node, _ in walk(app):
        if node.getRole() != pyatspi.ROLE_COMBO_BOX:
            continue
        label = label_of(node)
        print(f"combo box {node.name!r} labelled {label!r}")
        if label and node.name != label:
            wrong += 1
    return wrong


def check_status(app):
    """The status text: named "状態", its text readable."""
    for node, _ in walk(app):
        if node.name == "状態":
            text = node.queryText().getText(0, -1)
            print(f"status {node.getRoleName()} {node.name!r}: {text!r}")
            return 0 if text else 1
    print("no status text")
    return 1


def check_menus(app):
    """The tool, macro and list menus are in the tree, each with its entries."""
    found = 0
    for node, _ in walk(app):
        if node.getRole() in (pyatspi.ROLE_MENU, pyatspi.ROLE_POPUP_MENU) and node.name in ("メニュー", "書式文字列", "入力HTML文書"):
            entries = [child.name for child in node if child is not None and child.name]
            print(f"menu {node.name!r}: {', '.join(entries)}")
            found += 1 if entries else 0
    return 0 if found == 3 else 1


main()
