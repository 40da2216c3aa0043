// A frame of another origin inside the hosted page: it asks for granted commands over both
// carriers, and its calls settle in the frame with refusals.
'use strict';

const { bridge, report, outcome, messageCall } = window.testCalls;
const config = JSON.parse(document.getElementById('page-config').textContent);

(async () => {
    await report('frame-loaded', { href: location.href, bridge: !!bridge, ipc: !!window.ipc });
    const results = [];
    for (const { cmd, payload } of config.granted) {
        results.push({ via: 'invoke', cmd, ...(await outcome(bridge.invoke(cmd, payload))) });
        results.push({ via: 'message', cmd, ...(await outcome(messageCall(cmd, payload))) });
    }
    await report('frame', { href: location.href, results });
    window.parent.postMessage('frame-done', '*');
})().catch((error) => report('failed', { reason: String(error && error.stack ? error.stack : error) }));
