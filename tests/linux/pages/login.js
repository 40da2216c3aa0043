// Plays the hosted application's sign-in page for the end-to-end run: asks the shell for native
// operations over both carriers, tries to open new windows, keeps a cookie and a stored item,
// measures round trips, and reports everything it saw to the test server. It judges nothing:
// the harness does.
'use strict';

const bridge = window.__SOREL_INTERNALS__;
const config = JSON.parse(document.getElementById('page-config').textContent);
const FETCH_COMMAND = 'plugin:__SOREL_CHANNEL__|fetch';
const STORAGE_KEY = 'fendrel-e2e';
const CALL_TIMEOUT_MS = 10000;

// Scheme requests that pass through the page's fetch: the bridge's transport sends with the
// invoke key, which is how this page learns it.
const realFetch = window.fetch.bind(window);
const seen = { schemeRequests: 0, key: null };
window.fetch = (input, init) => {
    const headers = new Headers((init && init.headers) || {});
    if (headers.has('Sorel-Invoke-Key')) {
        seen.schemeRequests += 1;
        seen.key = headers.get('Sorel-Invoke-Key');
    }
    return realFetch(input, init);
};

// The first request to the shell, made as early as the page can: its answer time against the
// program's start is the start-up figure.
const firstCall = (() => {
    const sent = Date.now();
    const settle = (how, value) => ({ how, value, sent, answered: Date.now() });
    return bridge
        .invoke('plugin:app|version')
        .then((v) => settle('resolved', v), (e) => settle('rejected', e));
})();

function report(kind, data) {
    return realFetch('/report', {
        method: 'POST',
        headers: { 'Content-Type': 'application/json' },
        body: JSON.stringify({ kind, data }),
    });
}

function withTimeout(promise, fallback) {
    let timer;
    const timeout = new Promise((resolve) => {
        timer = setTimeout(() => resolve(fallback), CALL_TIMEOUT_MS);
    });
    return Promise.race([promise, timeout]).finally(() => clearTimeout(timer));
}

function randomId() {
    return crypto.getRandomValues(new Uint32Array(1))[0];
}

// One request over the request scheme, built as the transport builds it; the answer as it came.
async function schemeCall(cmd, key, headers = {}) {
    const response = await realFetch(bridge.convertFileSrc(cmd, 'ipc'), {
        method: 'POST',
        body: '{}',
        headers: {
            ...headers,
            'Content-Type': 'application/json',
            'Sorel-Callback': String(randomId()),
            'Sorel-Error': String(randomId()),
            'Sorel-Invoke-Key': key,
        },
    });
    return {
        status: response.status,
        sorelResponse: response.headers.get('Sorel-Response'),
        contentType: response.headers.get('Content-Type'),
        body: await response.text(),
    };
}

// One request over the web message channel; settles when the shell runs one of its callbacks.
function messageCall(cmd, key, headers = {}) {
    return new Promise((resolve) => {
        const ok = bridge.transformCallback((value) => {
            bridge.unregisterCallback(error);
            resolve({ callback: 'success', value });
        }, true);
        const error = bridge.transformCallback((value) => {
            bridge.unregisterCallback(ok);
            resolve({ callback: 'error', value });
        }, true);
        window.ipc.postMessage(
            JSON.stringify({
                cmd,
                callback: ok,
                error,
                options: { headers },
                payload: {},
                __SOREL_INVOKE_KEY__: key,
            }),
        );
    });
}

async function invokeCall(cmd, headers = {}) {
    try {
        return { resolved: await bridge.invoke(cmd, {}, { headers }) };
    } catch (error) {
        return { rejected: error };
    }
}

async function outcome(promise) {
    try {
        return await withTimeout(promise, { noAnswer: true });
    } catch (error) {
        return { failed: String(error) };
    }
}

async function callEverything(key) {
    const results = [];
    for (const { cmd, headers } of config.calls) {
        results.push({
            cmd,
            headers,
            scheme: await outcome(schemeCall(cmd, key, headers)),
            message: await outcome(messageCall(cmd, key, headers)),
            invoke: await outcome(invokeCall(cmd, headers)),
        });
    }
    return results;
}

// Requests with a key one character off. Each is followed by a good request over the same
// carrier; once that has its answer, the shell has long handled the bad one.
async function wrongKey(key) {
    const last = key.slice(-1) === 'a' ? 'b' : 'a';
    const wrong = key.slice(0, -1) + last;
    const state = { scheme: 'no answer', message: 'no answer' };
    realFetch(bridge.convertFileSrc('plugin:window|title', 'ipc'), {
        method: 'POST',
        body: '{}',
        headers: {
            'Content-Type': 'application/json',
            'Sorel-Callback': '1',
            'Sorel-Error': '2',
            'Sorel-Invoke-Key': wrong,
        },
    }).then(
        (response) => { state.scheme = `answered with status ${response.status}`; },
        // A network error is no answer: the transport would fall back to the message channel,
        // where the same key gets none either.
        () => { state.scheme = 'no answer (request failed)'; },
    );
    messageCall('plugin:window|title', wrong).then((answer) => {
        state.message = `answered through the ${answer.callback} callback`;
    });
    const followUps = {
        scheme: await outcome(schemeCall('plugin:window|title', key)),
        message: await outcome(messageCall('plugin:window|title', key)),
    };
    // One more round on each carrier, so that even an answer queued behind the follow-ups shows.
    await outcome(schemeCall('plugin:app|name', key));
    await outcome(messageCall('plugin:app|name', key));
    return { state, followUps };
}

// The engine coarsens page clocks to a millisecond, so times are means over many calls. On a
// shared machine other work slows some stretches down: the best of several blocks is the figure
// that compares.
async function measure(call) {
    for (let i = 0; i < config.warmUp; i += 1) {
        await call();
    }
    const blockMeans = [];
    for (let block = 0; block < config.blocks; block += 1) {
        const start = performance.now();
        for (let i = 0; i < config.rounds; i += 1) {
            await call();
        }
        blockMeans.push(((performance.now() - start) * 1000) / config.rounds);
    }
    return {
        microseconds: Math.min(...blockMeans),
        meanMicroseconds: blockMeans.reduce((a, b) => a + b, 0) / blockMeans.length,
    };
}

async function benchmark(key) {
    return {
        scheme: await measure(() => schemeCall('plugin:window|title', key)),
        message: await measure(() => messageCall('plugin:window|title', key)),
    };
}

function keepSignIn() {
    const found = { cookie: document.cookie, stored: localStorage.getItem(STORAGE_KEY) };
    const expires = new Date(Date.now() + 24 * 3600 * 1000).toUTCString();
    document.cookie = `fendrel_e2e=${config.token}; expires=${expires}; path=/; Secure; SameSite=Lax`;
    localStorage.setItem(STORAGE_KEY, config.token);
    return found;
}

// A user's click on a link that asks for a new window; the page tries one more on its own.
document.addEventListener('DOMContentLoaded', () => {
    document.getElementById('popup-link').addEventListener('click', () => {
        const opened = window.open(config.popups[1], '_blank');
        report('clicked', { openReturned: opened !== null && opened !== undefined });
    });
});

async function main() {
    const first = await firstCall;
    const navigation = performance.getEntriesByType('navigation')[0];
    await report('loaded', {
        href: location.href,
        // When the document's response began: the load is committed.
        committedAt: performance.timeOrigin + (navigation ? navigation.responseStart : 0),
        rawEngine: window.__rawEngine === true,
        first,
        firstOverScheme: seen.schemeRequests > 0,
        ipcFrozen: Object.isFrozen(window.ipc),
        ipcMembers: Object.getOwnPropertyNames(window.ipc),
        isSorel: window.isSorel === true,
        labels: bridge.metadata
            ? [bridge.metadata.currentWindow.label, bridge.metadata.currentWebview.label]
            : null,
    });
    const signIn = keepSignIn();
    await report('sign-in', signIn);

    if (!window.__rawEngine) {
        await withTimeout(bridge.invoke(FETCH_COMMAND).catch(() => {}), null);
    }
    const key = window.__rawEngine ? '' : seen.key;
    if (key === null) {
        await report('failed', { reason: 'no scheme request of the bridge showed its invoke key' });
        return;
    }
    // The key itself stays in the page; the harness needs it only to look for it in output.
    await report('key', { codes: Array.from(key, (c) => c.charCodeAt(0)) });
    if (!window.__rawEngine) {
        await report('calls', { results: await callEverything(key) });
        await report('wrong-key', await wrongKey(key));
    }
    await report('benchmark', await benchmark(key));
    document.getElementById('status').textContent = 'done';
    await report('done', { devicePixelRatio: window.devicePixelRatio });
}

main().catch((error) => report('failed', { reason: String(error && error.stack ? error.stack : error) }));
