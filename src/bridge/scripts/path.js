// Path separator and list delimiter of the system the shell runs on.
Object.defineProperty(window.__SOREL_INTERNALS__.plugins, 'path', {
    value: { sep: __TEMPLATE_sep__, delimiter: __TEMPLATE_delimiter__ },
});
