function processIpcMessage(message) {
    // Binary payloads travel as they are; everything else as JSON text. A plain array is a
    // list of byte values: it goes as those bytes, since a request body made from the array
    // itself would be its comma-separated text. Any other element would be changed silently on
    // the way to bytes (300 to 44, "a" to 0), so such an array fails the call instead.
    if (message instanceof ArrayBuffer || ArrayBuffer.isView(message)) {
        return { contentType: 'application/octet-stream', data: message };
    }
    if (Array.isArray(message)) {
        const isByte = (value) => Number.isInteger(value) && value >= 0 && value <= 255;
        const index = message.findIndex((value) => !isByte(value));
        if (index !== -1) {
            const value = message[index];
            const found = typeof value === 'number' ? String(value) : `of type ${typeof value}`;
            throw new TypeError(
                `an array payload must hold byte values (integers from 0 to 255): ` +
                    `element ${index} is ${found}`,
            );
        }
        return { contentType: 'application/octet-stream', data: Uint8Array.from(message) };
    }
    const data = JSON.stringify(message, (_key, value) => {
        if (value instanceof Map) {
            return Object.fromEntries(value.entries());
        }
        if (value instanceof Uint8Array) {
            return Array.from(value);
        }
        if (value instanceof ArrayBuffer) {
            return Array.from(new Uint8Array(value));
        }
        if (typeof value === 'object' && value !== null && '__SOREL_TO_IPC_KEY__' in value) {
            return value['__SOREL_TO_IPC_KEY__']();
        }
        return value;
    });
    return { contentType: 'application/json', data };
}
