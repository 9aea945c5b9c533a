# Sourced by the other scripts: where the checkout and the cache are, and how to give up.
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cache=${KOV_CACHE:-$HOME/.cache/kovrun}

fail() {
    echo "$(basename "$0"): $*" >&2
    exit 1
}
