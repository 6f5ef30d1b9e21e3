#!/usr/bin/env bash
# windres hands -D definitions on to its preprocessor through a shell, escaping only their spaces:
# the shell would strip the quotes off string values (the framework's JUCE_USER_DEFINED_RC_FILE)
# and read a | in a value (its VST3 category) as a pipe. Escape the rest of what a shell reads.
args=()
for arg in "$@"; do
    if [[ "$arg" == -D* ]]; then
        arg=$(printf '%s' "$arg" | sed -e 's/[]["'"'"'|&;<>()$`\\*?#~!{}]/\\&/g')
    fi
    args+=("$arg")
done
exec x86_64-w64-mingw32-windres "${args[@]}"
