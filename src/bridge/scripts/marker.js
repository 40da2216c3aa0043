// Marks the page as running inside the shell and creates the bridge object the other page
// scripts extend. An existing bridge object is kept, so that running this again in the same
// document cannot drop members added before.
Object.defineProperty(window, 'isSorel', { value: true });
if (!('__SOREL_INTERNALS__' in window)) {
    Object.defineProperty(window, '__SOREL_INTERNALS__', {
        value: Object.defineProperty({}, 'plugins', { value: {} }),
    });
}
