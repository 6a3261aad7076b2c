"""Reads Nimbrel's windows through AT-SPI as a screen reader does and checks
that every control a user acts on has a name of its own: the main window's
picture buttons by their captions, the settings fields by their labels, the
lists and combo boxes by their purpose, never by their group's title or their
current entry. Opens the settings with the "Settings" button and walks every
page, then closes the dialog with "Cancel". Prints PASS or the faults."""

import sys
import time

import pyatspi

ACTIONABLE = {
    pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_CHECK_BOX, pyatspi.ROLE_RADIO_BUTTON, pyatspi.ROLE_TEXT,
    pyatspi.ROLE_ENTRY, pyatspi.ROLE_PASSWORD_TEXT, pyatspi.ROLE_COMBO_BOX, pyatspi.ROLE_SPIN_BUTTON,
    pyatspi.ROLE_LIST, pyatspi.ROLE_PAGE_TAB,
}
# Parts a screen reader reads as their combo box or spin button.
INNER = {pyatspi.ROLE_COMBO_BOX, pyatspi.ROLE_SPIN_BUTTON, pyatspi.ROLE_LIST}

MAIN_WINDOW = [
    (pyatspi.ROLE_PUSH_BUTTON, "Create Sig"), (pyatspi.ROLE_PUSH_BUTTON, "Settings"),
    (pyatspi.ROLE_PUSH_BUTTON, "Help"), (pyatspi.ROLE_PUSH_BUTTON, "Copy Sig"),
    (pyatspi.ROLE_TEXT, "Text signature"),
]
PAGES = {
    "City Selection": [(pyatspi.ROLE_LIST, "State"), (pyatspi.ROLE_LIST, "City"),
                       (pyatspi.ROLE_TEXT, "Display Name"), (pyatspi.ROLE_TEXT, "Station:")],
    "Signature Settings": [(pyatspi.ROLE_TEXT, "Location:"), (pyatspi.ROLE_TEXT, "Personal text 1.)"),
                           (pyatspi.ROLE_SPIN_BUTTON, "Signature interval, minute(s)"),
                           (pyatspi.ROLE_CHECK_BOX, "Html Signatures")],
    "Signature Creator": [(pyatspi.ROLE_COMBO_BOX, "Signature template"), (pyatspi.ROLE_TEXT, "Name:")],
    "Miscellaneous": [(pyatspi.ROLE_TEXT, "Enter text to display before the weather forecast.")],
    "Internet Connection": [(pyatspi.ROLE_COMBO_BOX, "Weather download interval, minutes"),
                            (pyatspi.ROLE_COMBO_BOX, "Internet connection type"),
                            (pyatspi.ROLE_TEXT, "Proxy Address"), (pyatspi.ROLE_PASSWORD_TEXT, "Proxy Password")],
    "Email Tools": [(pyatspi.ROLE_COMBO_BOX, "My mail program:"),
                    (pyatspi.ROLE_PUSH_BUTTON, "CLICK HERE: Mozilla Thunderbird"),
                    (pyatspi.ROLE_TEXT, "Signature filename")],
}
TEXT_ROLES = {pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY}

faults = []


def wait_for(what, find, seconds=60):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        try:
            found = find()
        except Exception:  # the tree changes while it is read
            found = None
        if found is not None:
            return found
        time.sleep(0.2)
    sys.exit(f"FAIL: {what} not found through AT-SPI; the program shows: {top_level_windows()}")


def top_level_windows():
    try:
        application = program()
        return [f"{child.getRoleName()} '{child.name}'" for child in application] if application else []
    except Exception as error:  # the program went away
        return [str(error)]


def program():
    for application in pyatspi.Registry.getDesktop(0):
        if application is not None and "nimbrel" in (application.name or "").lower():
            return application
    return None


def window(title):
    application = program()
    for index in range(application.childCount if application else 0):
        child = application[index]
        if child is not None and child.name == title:
            return child
    return None


def showing(node):
    return node.getState().contains(pyatspi.STATE_SHOWING)


def read(where, root, expected, seconds=60):
    """Walks `root` until every expected control is there (the tree fills in
    as the program lays it out), then notes its faults; returns what it
    found."""
    deadline = time.monotonic() + seconds
    while True:
        found, noted = [], []
        try:
            walk(root, None, found, noted)
        except Exception as error:  # the tree changes while it is read
            noted.append(f"reading failed: {error}")
        missing = [entry for entry in expected if entry not in found]
        failed = any(fault.startswith("reading failed") for fault in noted)
        if (not missing and not failed) or time.monotonic() > deadline:
            break
        time.sleep(0.3)
    faults.extend(f"{where}: {fault}" for fault in noted)
    faults.extend(f"{where}: no {role} named '{name}'" for role, name in missing)
    return found


def walk(node, group, found, noted):
    """Collects (role, name) of the showing controls; notes the faults."""
    if node is None or not showing(node):
        return
    role = node.getRole()
    name = (node.name or "").strip()
    if role in (pyatspi.ROLE_PANEL, pyatspi.ROLE_GROUPING) and name:
        group = name
    if role in ACTIONABLE:
        label = f"{node.getRoleName()} '{name}'"
        if not name:
            noted.append(f"{label}: no name (in {group or 'no group'})")
        elif group and name == group:
            noted.append(f"{label}: named after its group")
        found.append((pyatspi.ROLE_TEXT if role in TEXT_ROLES else role, name))
        if role in INNER:
            return
    for index in range(node.childCount):
        walk(node[index], group, found, noted)


def press(node, names=("Press", "press", "Toggle", "toggle", "SetFocus")):
    actions = node.queryAction()
    for index in range(actions.nActions):
        if actions.getName(index) in names:
            actions.doAction(index)
            return
    actions.doAction(0)


def find(node, role, name):
    if node is None:
        return None
    if node.getRole() == role and node.name == name:
        return node
    for index in range(node.childCount):
        hit = find(node[index], role, name)
        if hit is not None:
            return hit
    return None


def duplicates(where, found):
    seen = set()
    for role, name in found:
        if role == pyatspi.ROLE_PAGE_TAB:
            continue
        if name.lower() in seen:
            faults.append(f"{where}: two controls named '{name}'")
        seen.add(name.lower())


def main():
    main_window = wait_for("the main window", lambda: window("Nimbrel v1.00"))
    found = read("main window", main_window, MAIN_WINDOW)
    duplicates("main window", found)

    press(find(main_window, pyatspi.ROLE_PUSH_BUTTON, "Settings"))
    dialog = wait_for("the settings dialog", lambda: window("Nimbrel Settings"))
    for tab_name, expected in PAGES.items():
        tab = wait_for(f"the tab {tab_name}",
                       lambda: next(t for t in [find(dialog, pyatspi.ROLE_PAGE_TAB, n)
                                                for n in (tab_name, f" {tab_name} ", f" {tab_name}",
                                                          f"{tab_name} ")] if t is not None))
        press(tab)
        # The tab list is named after the page it shows.
        wait_for(f"the page {tab_name}", lambda: tab if tab.parent.name == tab.name else None, seconds=20)
        found = read(tab_name, dialog, expected)
        page = [entry for entry in found if entry[0] != pyatspi.ROLE_PAGE_TAB]
        duplicates(tab_name, page)
    press(find(dialog, pyatspi.ROLE_PUSH_BUTTON, "Cancel"))

    if faults:
        for fault in faults:
            print("FAIL:", fault)
        return 1
    print("PASS: every control has a name of its own through AT-SPI")
    return 0


if __name__ == "__main__":
    sys.exit(main())
