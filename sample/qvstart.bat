# Start-up banner shown before QVMAIN's contents screen.
echo
echo
echo
echo "                    ***************************************"
echo "                    *                                     *"
echo "                    *              QUOVANT                *"
echo "                    *          CURRENCY  TRADER           *"
echo "                    *                                     *"
echo "                    ***************************************"
echo
echo "        Daily levels, R.S.I., moving averages and Fibonacci numbers"
echo "          for the IMM currency futures: D MARK, SWISS, YEN, CANADA,"
echo "                       STERLING and AUSSIE DOLLAR"
echo
echo
echo "                      PRESS ANY KEY TO CONTINUE"
