#!/usr/bin/env bash
# The DOS program reads text as a number as node does: the shared table of cases.
exec bash "$(dirname "$0")/../../sh/number_text.sh" "$@"
