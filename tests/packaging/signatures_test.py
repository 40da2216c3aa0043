#!/usr/bin/python3
"""Signatures of the Windows artefacts, checked with osslsigncode (see run_windows.sh)."""
import os
import shutil
import subprocess
import tempfile
import unittest

SIGNED = os.environ["NEW_PACKAGES"]
UNSIGNED = os.environ["UNSIGNED_PACKAGES"]
VERSION = os.environ["NEW_VERSION"]
CA_CERT = os.environ["CA_CERT"]
SIGNING_LOG = os.environ["SIGNING_LOG"]
TSA_CERT = os.environ["TSA_CERT"]
UNSTAMPED_SIGNING_LOG = os.environ["UNSTAMPED_SIGNING_LOG"]
ARTEFACTS = ["fendrel.exe", f"Fendrel-{VERSION}-x64-setup.exe", f"Fendrel-{VERSION}-x64.msi"]


def verify(path):
    return subprocess.run(["osslsigncode", "verify", "-CAfile", CA_CERT, "-TSA-CAfile", TSA_CERT,
                           "-in", path], capture_output=True, text=True, errors="replace")


class Signatures(unittest.TestCase):
    def test_every_signed_artefact_verifies(self):
        for name in ARTEFACTS:
            with self.subTest(artefact=name):
                result = verify(os.path.join(SIGNED, name))
                self.assertEqual(result.returncode, 0, result.stdout + result.stderr)

    def test_every_signature_carries_a_verified_time_stamp(self):
        for name in ARTEFACTS:
            with self.subTest(artefact=name):
                result = verify(os.path.join(SIGNED, name))
                self.assertIn("Timestamp Server Signature verification: ok", result.stdout)
                self.assertIn("Issuer: /CN=Fendrel test time stamps", result.stdout)

    def test_signing_without_a_time_stamp_server_says_so_once(self):
        with open(UNSTAMPED_SIGNING_LOG, encoding="utf-8", errors="replace") as file:
            lines = [line for line in file if "FENDREL_TIMESTAMP_URL is not set" in line]
        self.assertEqual(len(lines), 1, lines)

    def test_a_changed_byte_breaks_the_signature(self):
        for name in ARTEFACTS:
            with self.subTest(artefact=name), tempfile.TemporaryDirectory() as folder:
                copy = os.path.join(folder, name)
                shutil.copyfile(os.path.join(SIGNED, name), copy)
                with open(copy, "r+b") as file:
                    # Inside the signed content, away from headers the signature skips.
                    file.seek(os.path.getsize(copy) // 3)
                    byte = file.read(1)
                    file.seek(-1, os.SEEK_CUR)
                    file.write(bytes([byte[0] ^ 0xFF]))
                self.assertNotEqual(verify(copy).returncode, 0)

    def test_artefacts_built_without_a_certificate_carry_no_signature(self):
        for name in ARTEFACTS:
            with self.subTest(artefact=name):
                self.assertNotEqual(verify(os.path.join(UNSIGNED, name)).returncode, 0)

    def test_the_password_never_reaches_the_output(self):
        with open(SIGNING_LOG, encoding="utf-8", errors="replace") as file:
            log = file.read()
        self.assertIn("signed fendrel.exe", log)
        self.assertNotIn(os.environ["FENDREL_SIGN_PASSWORD"], log)


if __name__ == "__main__":
    unittest.main(verbosity=2)
