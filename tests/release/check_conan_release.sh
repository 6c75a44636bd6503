#!/usr/bin/env bash
echo "road conan: todo"
