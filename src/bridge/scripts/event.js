// The page's half of listener removal: the shell's unlisten script drops the registry entry,
// this drops the callback the entry points at.
Object.defineProperty(window, '__SOREL_EVENT_PLUGIN_INTERNALS__', {
    value: {
        unregisterListener(event, eventId) {
            const registry = window.__internal_unstable_listeners_object_id__;
            const listeners = registry ? registry[event] : undefined;
            const listener = listeners ? listeners[eventId] : undefined;
            if (listener) {
                window.__SOREL_INTERNALS__.unregisterCallback(listener.handlerId);
            }
        },
    },
});
