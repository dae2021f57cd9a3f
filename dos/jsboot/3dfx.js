// Boot script: names and helpers for the 3dfx Glide binding.
