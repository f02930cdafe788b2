#!/usr/bin/env bash
# The i2c-dev control on a real Linux kernel: boots Debian's packaged kernel under QEMU (its own
# translator, no KVM), with i2c-dev and i2c-stub loaded, shares this machine's root read-only into
# the guest and runs build/tests/test_realkernel there against /dev/i2c-0, beside i2c-tools on the
# same bus. The kernel image is downloaded with apt-get download and unpacked into the build folder
# (never installed), where it stays for the next run.
#
# Usage: bash tests/realkernel/run.sh [build folder, default build]
# Exits non-zero when a test fails, and when the guest cannot boot or does not finish in time.
set -euo pipefail
cd "$(dirname "$0")/../.."
repo="$(pwd -P)"
build="$(realpath -m "${1:-build}")"
stage="$build/realkernel"
started=$SECONDS

say() { echo "realkernel: $*"; }
fail() {
    say "FAILED: $*"
    exit 1
}

# The test program's guest sees this machine's root with fresh tmpfs on /run, /tmp and /var/tmp.
case "$repo/" in
    /run/* | /proc/* | /sys/* | /dev/*) fail "the sources at $repo lie where the guest mounts its own file systems" ;;
esac
case "$build/" in
    /run/* | /proc/* | /sys/* | /dev/*) fail "the build folder $build lies where the guest mounts its own file systems" ;;
esac

# --- What the stage needs on this machine --------------------------------------------------
pkgs=(qemu-system-x86 busybox-static i2c-tools kmod cpio xz-utils)
missing=()
for p in "${pkgs[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
if [ ${#missing[@]} -gt 0 ]; then
    say "installing ${missing[*]}"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends \
        "${missing[@]}" >/dev/null
fi

# --- The programs under test -----------------------------------------------------------------
# Configured as scripts/test.sh does when the folder is new; else only with the tests turned on.
if [ ! -f "$build/CMakeCache.txt" ]; then
    bash scripts/install-deps.sh
    configure=(-G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo)
else
    configure=()
fi
if ! log="$(cmake -S . -B "$build" "${configure[@]}" -DTZ_BUILD_TESTS=ON 2>&1 &&
    cmake --build "$build" -j4 --target test_realkernel tz58306 2>&1)"; then
    echo "$log"
    fail "the test program does not build (cmake --build $build --target test_realkernel)"
fi
test_program="$build/tests/test_realkernel"
[ -x "$test_program" ] || fail "no test program at $test_program"

# --- The kernel: the image linux-image-amd64 points at now, unpacked once ---------------------
image_package() {
    apt-cache depends linux-image-amd64 2>/dev/null |
        sed -n 's/^ *Depends: \(linux-image-[^ <>]*\)$/\1/p' | head -n 1
}
package="$(image_package)"
if [ -z "$package" ]; then
    $sudo apt-get update -qq
    package="$(image_package)"
fi
[ -n "$package" ] || fail "apt-cache finds no kernel image behind linux-image-amd64"
version="$(apt-cache show --no-all-versions "$package" | sed -n 's/^Version: //p' | head -n 1)"
kernel_dir="$stage/kernel/${package}_${version}"
if [ ! -f "$kernel_dir/ready" ]; then
    say "downloading and unpacking $package $version"
    rm -rf "$stage/kernel"
    mkdir -p "$kernel_dir/deb"
    # As root, apt's download user _apt could not write to the build folder.
    sandbox=()
    [ "$(id -u)" -eq 0 ] && sandbox=(-o APT::Sandbox::User=root)
    (cd "$kernel_dir/deb" && apt-get -qq "${sandbox[@]}" download "$package") ||
        fail "apt-get download $package failed"
    dpkg-deb -x "$kernel_dir"/deb/*.deb "$kernel_dir/root" || fail "dpkg-deb cannot unpack $package"
    rm -rf "$kernel_dir/deb"
    touch "$kernel_dir/ready"
fi
vmlinuz="$(find "$kernel_dir/root/boot" -maxdepth 1 -name 'vmlinuz-*' | head -n 1)"
[ -n "$vmlinuz" ] || fail "no vmlinuz in $package"
kver="${vmlinuz##*/vmlinuz-}"
for base in "$kernel_dir/root" "$kernel_dir/root/usr"; do
    [ -d "$base/lib/modules/$kver" ] && break
done
[ -d "$base/lib/modules/$kver" ] || fail "no modules of $kver in $package"
[ -f "$base/lib/modules/$kver/modules.dep" ] || depmod -b "$base" "$kver"

# --- The initramfs: busybox, the modules in load order, the init script ------------------------
work="$stage/run"
rm -rf "$work"
mkdir -p "$work/initramfs"/{bin,modules,proc,sys,dev,newroot} "$work/results"
cp /bin/busybox "$work/initramfs/bin/busybox"
cp tests/realkernel/init "$work/initramfs/init"
chmod +x "$work/initramfs/init"

# virtio and 9p to reach the shared folders; i2c-dev, the stub bus and the EEPROM driver to test.
modules=(virtio_pci 9pnet_virtio 9p i2c-dev i2c-stub at24)
declare -A params=(["i2c-stub"]="chip_addr=0x12,0x0b,0x50 functionality=0xffffffff")
declare -A loaded=()
: >"$work/initramfs/modules/order"
for m in "${modules[@]}"; do
    deps="$(modprobe -d "$base" -S "$kver" --show-depends "$m")" ||
        fail "modprobe cannot resolve the module $m of $kver"
    while read -r kind path _; do
        [ "$kind" = insmod ] || continue
        name="${path##*/}"
        name="${name%.xz}"
        [ -n "${loaded[$name]:-}" ] && continue
        loaded[$name]=1
        case "$path" in
            *.xz) xz -dc "$path" >"$work/initramfs/modules/$name" ;; # busybox insmod takes .ko
            *) cp "$path" "$work/initramfs/modules/$name" ;;
        esac
        echo "$name ${params[${name%.ko}]:-}" >>"$work/initramfs/modules/order"
    done <<<"$deps"
done
# Fresh tmpfs on /tmp and /var/tmp, unless the sources or the build lie beneath them.
tmpfs_dirs=""
for d in /tmp /var/tmp; do
    case "$repo/" in "$d"/*) continue ;; esac
    case "$build/" in "$d"/*) continue ;; esac
    tmpfs_dirs="$tmpfs_dirs $d"
done
{
    printf 'test_program=%q\n' "$test_program"
    printf 'tmpfs_dirs=%q\n' "$tmpfs_dirs"
    printf 'test_timeout=%q\n' 240
    printf 'path=%q\n' "/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin"
} >"$work/initramfs/config"
(cd "$work/initramfs" && find . | cpio -o -H newc --quiet | gzip -1 >"$work/initramfs.cpio.gz")

# --- The boot ------------------------------------------------------------------------------------
prepared=$SECONDS
say "booting $kver under QEMU (TCG, 2 cores)"
set +e
timeout -k 10 300 qemu-system-x86_64 -accel tcg -cpu max -m 2G -smp 2 \
    -nodefaults -display none -no-reboot -serial "file:$work/console.log" \
    -kernel "$vmlinuz" -initrd "$work/initramfs.cpio.gz" \
    -append "console=ttyS0 quiet panic=-1" \
    -virtfs local,path=/,mount_tag=hostroot,security_model=none,readonly=on,multidevs=remap \
    -virtfs "local,path=$work/results,mount_tag=results,security_model=none" </dev/null
qemu_status=$?
set -e

output="$work/results/output.txt"
[ -f "$output" ] && cat "$output"
if [ ! -f "$work/results/rc" ]; then
    echo "--- guest console (last lines) ---"
    tail -n 30 "$work/console.log" 2>/dev/null || true
    if [ "$qemu_status" -eq 124 ] || [ "$qemu_status" -eq 137 ]; then
        fail "the guest did not finish within 300 s (console log: $work/console.log)"
    fi
    fail "the guest did not boot or stopped before the tests ended (QEMU exit $qemu_status, console log: $work/console.log)"
fi
rc="$(cat "$work/results/rc")"
passed="$(grep -c '^\[       OK \]' "$output" || true)"
failed="$(grep -cE '^\[  FAILED  \] .* \([0-9]+ ms\)$' "$output" || true)"
say "boot and tests $((SECONDS - prepared)) s, whole stage $((SECONDS - started)) s"
if [ "$rc" != 0 ] && [ "$failed" = 0 ]; then
    failed=1 # the test program ended without a verdict of its own (a crash, the time-out)
    say "the test program ended with exit code $rc"
fi
echo "realkernel: $passed passed, $failed failed"
[ "$rc" = 0 ]
