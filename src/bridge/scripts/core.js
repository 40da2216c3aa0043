// The page API of the bridge: the pattern and its dispatcher, the callback registry, scheme URLs,
// invoke, and the entry point through which the shell delivers events.
(function () {
    __RAW_freeze_prototype__;

    const bridge = window.__SOREL_INTERNALS__;
    const osName = __TEMPLATE_os_name__;
    const contentProtocol = __TEMPLATE_protocol__;

    // Pattern: a frozen copy, so page code can neither change it nor anything inside it.
    function deepFreeze(value) {
        for (const name of Reflect.ownKeys(value)) {
            const member = value[name];
            if (typeof member === 'object' && member !== null) {
                deepFreeze(member);
            }
        }
        return Object.freeze(value);
    }
    Object.defineProperty(bridge, '__SOREL_PATTERN__', {
        value: deepFreeze(__TEMPLATE_pattern__),
    });

    // Dispatcher: every message goes to the shell as it is.
    Object.defineProperty(bridge, 'ipc', {
        value: Object.freeze((message) => bridge.postMessage(message)),
    });

    const callbacks = new Map();

    function convertFileSrc(filePath, protocol = 'asset') {
        const path = encodeURIComponent(filePath);
        return osName === 'windows' || osName === 'android'
            ? `${contentProtocol}://${protocol}.localhost/${path}`
            : `${protocol}://localhost/${path}`;
    }

    function unregisterCallback(id) {
        callbacks.delete(id);
    }

    function transformCallback(callback, once = false) {
        // A drawn id that is still in use would take over another request's answer: draw again.
        let id;
        do {
            id = crypto.getRandomValues(new Uint32Array(1))[0];
        } while (callbacks.has(id));
        callbacks.set(id, (data) => {
            if (once) {
                unregisterCallback(id);
            }
            return callback ? callback(data) : undefined;
        });
        return id;
    }

    function runCallback(id, data) {
        const callback = callbacks.get(id);
        if (callback) {
            callback(data);
        } else {
            console.warn(
                `No callback is registered under id ${id}; the page was probably reloaded ` +
                    'while the shell was still working on one of its requests.',
            );
        }
    }

    // Sends made before the dispatcher exists wait here, in call order. While any wait, later
    // sends queue behind them, so that nothing overtakes an earlier call.
    const pendingSends = [];
    let pollTimer;

    function sendWhenReady(send) {
        if (pendingSends.length === 0 && bridge.ipc) {
            send();
            return;
        }
        pendingSends.push(send);
        if (pollTimer === undefined) {
            pollTimer = setInterval(() => {
                if (!bridge.ipc) {
                    return;
                }
                clearInterval(pollTimer);
                pollTimer = undefined;
                while (pendingSends.length > 0) {
                    pendingSends.shift()();
                }
            }, 50);
        }
    }

    function invoke(cmd, payload = {}, options) {
        return new Promise((resolve, reject) => {
            const callback = transformCallback((answer) => {
                resolve(answer);
                unregisterCallback(error);
            }, true);
            const error = transformCallback((answer) => {
                reject(answer);
                unregisterCallback(callback);
            }, true);
            const message = { cmd, callback, error, payload, options };
            sendWhenReady(() => {
                // A payload that cannot be sent (a cyclic object, say) fails this call only.
                try {
                    bridge.ipc(message);
                } catch (reason) {
                    unregisterCallback(callback);
                    unregisterCallback(error);
                    reject(reason);
                }
            });
        });
    }

    Object.defineProperty(bridge, 'convertFileSrc', { value: convertFileSrc });
    Object.defineProperty(bridge, 'transformCallback', { value: transformCallback });
    Object.defineProperty(bridge, 'unregisterCallback', { value: unregisterCallback });
    Object.defineProperty(bridge, 'runCallback', { value: runCallback });
    Object.defineProperty(bridge, 'callbacks', { value: callbacks });
    Object.defineProperty(bridge, 'invoke', { value: invoke });

    // Called by the shell with an event and the ids of the listeners that are to receive it.
    Object.defineProperty(window, '__internal_unstable_listeners_function_id__', {
        value: (eventData, ids) => {
            const registry = window.__internal_unstable_listeners_object_id__;
            const listeners = registry ? registry[eventData.event] : undefined;
            if (!listeners) {
                return;
            }
            for (const id of ids) {
                const listener = listeners[id];
                if (listener) {
                    eventData.id = id;
                    runCallback(listener.handlerId, eventData);
                }
            }
        },
    });
})();
