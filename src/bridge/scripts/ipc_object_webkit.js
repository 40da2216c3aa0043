(function () {
    // Taken now, before any page script can replace what the engine provides.
    const handler = window.webkit.messageHandlers.ipc;
    // The shell answers each message as the reply to it, in the frame that posted it: a JSON
    // text naming the callback to run, or a line for the console.
    function deliver(reply) {
        if (typeof reply !== 'string') return;
        const answer = JSON.parse(reply);
        if ('consoleError' in answer) {
            console.error(answer.consoleError);
            return;
        }
        const value = 'bytes' in answer ? new Uint8Array(answer.bytes).buffer : answer.value;
        window.__SOREL_INTERNALS__.runCallback(answer.callback, value);
    }
    Object.defineProperty(window, 'ipc', {
        value: Object.freeze({
            postMessage: (s) => {
                handler.postMessage(s).then(deliver, () => {});
            },
        }),
    });
})();
