// What the test pages share: the invoke key learnt from the bridge's own scheme requests, a
// report to the test server, a call that settles (or times out) into a plain record, and a
// request posted on the message channel as the bridge would post it.
'use strict';

window.testCalls = (() => {
    const bridge = window.__SOREL_INTERNALS__;
    const realFetch = window.fetch.bind(window);
    let key = null;
    window.fetch = (input, init) => {
        const headers = new Headers((init && init.headers) || {});
        if (headers.has('Sorel-Invoke-Key')) key = headers.get('Sorel-Invoke-Key');
        return realFetch(input, init);
    };

    function report(kind, data) {
        return realFetch('/report', {
            method: 'POST',
            headers: { 'Content-Type': 'application/json' },
            body: JSON.stringify({ kind, data }),
        });
    }

    // { resolved }, { rejected } or, after `timeoutMs`, { noAnswer: true }.
    async function outcome(promise, timeoutMs = 15000) {
        let timer;
        const timeout = new Promise((resolve) => {
            timer = setTimeout(() => resolve({ noAnswer: true }), timeoutMs);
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

    function messageCall(cmd, payload = {}) {
        return new Promise((resolve, reject) => {
            const ok = bridge.transformCallback((v) => {
                bridge.unregisterCallback(error);
                resolve(v);
            }, true);
            const error = bridge.transformCallback((v) => {
                bridge.unregisterCallback(ok);
                reject(v);
            }, true);
            window.ipc.postMessage(
                JSON.stringify({ cmd, callback: ok, error, payload, __SOREL_INVOKE_KEY__: key }),
            );
        });
    }

    return { bridge, realFetch, key: () => key, report, outcome, messageCall };
})();
