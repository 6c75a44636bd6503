#!/usr/bin/env bash
echo "road vcpkg: todo"
