// The page's modules (web/*.js) under ESLint's recommended rules, as
// browsers run them: ES modules with the browser's globals.  The layout is
// prettier's (.prettierrc.json at the top of the tree).
import js from '@eslint/js';
import globals from 'globals';

export default [
  js.configs.recommended,
  {
    files: ['**/*.js'],
    languageOptions: {
      ecmaVersion: 2022,
      sourceType: 'module',
      globals: {...globals.browser}
    },
    // A caught error the page does not look at is the page's way of
    // saying "whatever went wrong, do this instead".
    rules: {'no-unused-vars': ['error', {caughtErrors: 'none'}]}
  }
];
