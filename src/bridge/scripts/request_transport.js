// Carries each page message to the shell: as a POST on the ipc scheme, and over the web
// message channel once the scheme has failed in this document (for instance because the page's
// content-security policy does not allow it).
(function () {
    const processIpcMessage = __RAW_process_ipc_message_fn__;
    const osName = __TEMPLATE_os_name__;
    const fetchChannelDataCommand = __TEMPLATE_fetch_channel_data_command__;
    const invokeKey = __TEMPLATE_invoke_key__;
    const bridge = window.__SOREL_INTERNALS__;

    const failureWarning =
        'IPC custom protocol failed, Sorel will now use the postMessage interface instead';

    // Set when the scheme has failed once; it stays set until the document is replaced.
    let customProtocolIpcFailed = false;

    // Web views that cannot hand scheme requests with a body to the shell take the message
    // channel from the start; the channel data fetch still uses the scheme, the one carrier that
    // answers a page with bytes. Elsewhere the scheme comes first: the engine names the page
    // behind each of its requests, which it does for no message.
    const schemeFirst = osName !== 'android';

    function usesScheme(cmd) {
        return !customProtocolIpcFailed && (schemeFirst || cmd === fetchChannelDataCommand);
    }

    async function readAnswer(response, callback, error) {
        const target = response.headers.get('Sorel-Response') === 'ok' ? callback : error;
        const contentType = (response.headers.get('Content-Type') || '').split(',')[0];
        let value;
        if (contentType === 'application/json') {
            value = await response.json();
        } else if (contentType === 'text/plain') {
            value = await response.text();
        } else {
            value = await response.arrayBuffer();
        }
        return { target, value };
    }

    function sendOverScheme(message) {
        const { cmd, callback, error, payload, options } = message;
        const { contentType, data } = processIpcMessage(payload);
        const headers = new Headers((options && options.headers) || {});
        headers.set('Content-Type', contentType);
        headers.set('Sorel-Callback', callback);
        headers.set('Sorel-Error', error);
        headers.set('Sorel-Invoke-Key', invokeKey);
        fetch(bridge.convertFileSrc(cmd, 'ipc'), { method: 'POST', body: data, headers })
            .then((response) => readAnswer(response, callback, error))
            .then(
                // Kept out of the failure path: a callback that throws must not send the
                // request a second time.
                ({ target, value }) => bridge.runCallback(target, value),
                (reason) => {
                    console.warn(failureWarning, reason);
                    customProtocolIpcFailed = true;
                    send(message);
                },
            );
    }

    function sendOverMessageChannel(message) {
        const { cmd, callback, error, payload, options } = message;
        if (Array.isArray(payload)) {
            // The same rule for an array payload on either carrier: bytes or a refusal.
            processIpcMessage(payload);
        }
        const { data } = processIpcMessage({
            cmd,
            callback,
            error,
            options: { ...options, customProtocolIpcBlocked: customProtocolIpcFailed },
            payload,
            __SOREL_INVOKE_KEY__: invokeKey,
        });
        window.ipc.postMessage(data);
    }

    function send(message) {
        if (usesScheme(message.cmd)) {
            sendOverScheme(message);
        } else {
            sendOverMessageChannel(message);
        }
    }

    Object.defineProperty(bridge, 'postMessage', { value: send });
})();
