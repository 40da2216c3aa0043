// Drag regions: a primary-button press on an element marked with the drag-region attribute moves
// the window, and a double press toggles maximisation, as a native caption does.
const osName = __TEMPLATE_os_name__;
const attribute = 'data-sorel-drag-region';
const clickableTags = new Set(['A', 'BUTTON', 'INPUT', 'SELECT', 'TEXTAREA', 'LABEL', 'SUMMARY']);
const clickableRoles = new Set([
    'button',
    'link',
    'menuitem',
    'tab',
    'checkbox',
    'radio',
    'switch',
    'option',
]);

function isClickable(element) {
    if (clickableTags.has(element.tagName)) {
        return true;
    }
    const editable = element.getAttribute('contenteditable');
    if (editable !== null && editable !== 'false') {
        return true;
    }
    const tabindex = element.getAttribute('tabindex');
    if (tabindex !== null && tabindex !== '-1') {
        return true;
    }
    return clickableRoles.has(element.getAttribute('role'));
}

// Walks from the pressed element outward. Controls keep their clicks unless they carry the
// attribute themselves; "false" shields everything inside it.
function hitsDragRegion(event) {
    for (const entry of event.composedPath()) {
        if (!(entry instanceof HTMLElement)) {
            continue;
        }
        const value = entry.getAttribute(attribute);
        if (value === null) {
            if (isClickable(entry)) {
                return false;
            }
            continue;
        }
        if (value === 'false') {
            return false;
        }
        if (value === 'deep') {
            return true;
        }
        if (value === '' || value === 'true') {
            return entry === event.target;
        }
    }
    return false;
}

function startDragging() {
    return window.__SOREL_INTERNALS__.invoke('plugin:window|start_dragging');
}

function toggleMaximize() {
    return window.__SOREL_INTERNALS__.invoke('plugin:window|internal_toggle_maximize');
}

// Windows toggles on the second press, as its captions do; other systems wait for the
// release that ends the double press.
const toggleOnRelease = osName !== 'windows';

document.addEventListener('mousedown', (event) => {
    if (event.button !== 0 || (event.detail !== 1 && event.detail !== 2)) {
        return;
    }
    if (!hitsDragRegion(event)) {
        return;
    }
    event.preventDefault();
    event.stopImmediatePropagation();
    if (event.detail === 1) {
        startDragging();
    } else if (!toggleOnRelease) {
        toggleMaximize();
    }
});

if (toggleOnRelease) {
    document.addEventListener('mouseup', (event) => {
        if (event.button === 0 && event.detail === 2 && hitsDragRegion(event)) {
            toggleMaximize();
        }
    });
}
