// Boot script: names and helpers for network connections.
