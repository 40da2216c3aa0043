// A frame of another origin inside the hosted page: it asks for granted commands over both
// carriers, and its calls settle in the frame with refusals.
'use strict';

const bridge = window.__SOREL_INTERNALS__;
const config = JSON.parse(document.getElementById('page-config').textContent);

const realFetch = window.fetch.bind(window);
let key = null;
window.fetch = (input, init) => {
    const headers = new Headers((init && init.headers) || {});
    if (headers.has('Sorel-Invoke-Key')) key = headers.get('Sorel-Invoke-Key');
    return realFetch(input, init);
};

async function settle(promise) {
    let timer;
    const timeout = new Promise((resolve) => {
        timer = setTimeout(() => resolve({ noAnswer: true }), 15000);
    });
    try {
        return await Promise.race([
            promise.then((value) => ({ resolved: value }), (error) => ({ rejected: error })),
            timeout,
        ]);
    } finally {
        clearTimeout(timer);
    }
}

function messageCall(cmd, payload) {
    return new Promise((resolve, reject) => {
        const ok = bridge.transformCallback((v) => { bridge.unregisterCallback(error); resolve(v); }, true);
        const error = bridge.transformCallback((v) => { bridge.unregisterCallback(ok); reject(v); }, true);
        window.ipc.postMessage(JSON.stringify({ cmd, callback: ok, error, payload, __SOREL_INVOKE_KEY__: key }));
    });
}

function report(kind, data) {
    return realFetch('/report', {
        method: 'POST',
        headers: { 'Content-Type': 'application/json' },
        body: JSON.stringify({ kind, data }),
    });
}

(async () => {
    await report('frame-loaded', { href: location.href, bridge: !!bridge, ipc: !!window.ipc });
    const results = [];
    for (const { cmd, payload } of config.granted) {
        results.push({ via: 'invoke', cmd, ...(await settle(bridge.invoke(cmd, payload))) });
        results.push({ via: 'message', cmd, ...(await settle(messageCall(cmd, payload))) });
    }
    await report('frame', { href: location.href, results });
    window.parent.postMessage('frame-done', '*');
})().catch((error) => report('failed', { reason: String(error && error.stack ? error.stack : error) }));
