// The Polish consonant cluster table: each row is a cluster read from its
// last consonant backwards ("rts" is the cluster str) with the number of its
// letters that go with the following vowel.
#include "modules/hungarian/polish_clusters.h"

namespace lingu::hungarian {

const PolishClusterRows kPolishClusterRows[] = {
    {5, "zrtsw"},
    {4, "zrts zrps zrks tzsk mzrb"},
    {3, "łzc łhc zrt zrp zrg zrd zrb wźd wzd wts wtc whc tzc rzw rzs rts rks rhc pzs lhc"},
    {2, "łz łw łs łp łk łg łb zsłd zswr zsts zrźj zcdn wś wt wk wd ts rś rz rw rt rp rk rg rf rd rb pś ps nz mś mz lś lp lk lg lf ks kc jz js jc fs cs"},
    {1, "żńż żńł żńr żżdż żźdr żźdj żzsr żzrt żzrp żzrk żzrhc żzrg żzrd żzrb żzcń żwt żwr żwl żtr żpr żpm żlt żld żbń żbź żbr żbm żbl łzł łhczr tsk tpm tkr tkn tdn sts rbm nźł nźr nzł nzrt nts ntr ntj npr nlś nlzs nkł nkzr nks nkr nhs nhczr ngz ndz ndr ndn nbr mńż mńł mńr mżr mżdż mźdr mźdj mzsr mzrt mzrp mzrk mzrhc mzrd mzcń mwt mwr mwl mts mtr msn mpr mpm mlt mlk mld mbń mbź mbr mbm mbl lźł lźr lzł lzdn lpr lks lhczr kńź kżr kżdż kźdź kźdw kźdj kłs kłd kćś kzt kzsr kzrt kzrk kzrg kzrd kzrb kzdr kzdn kzcń kzcr kzcn kwt kwr kwl ktł ktzs kts ktr ktp ktn ktj ktf krd kpł kpr kpm kpj kns knr klś kdł kdz kdr kdn kbń kbr kbm kbl gtn ftr cńż cńź cńł cńr cżr cżdż cźr cźdź cźdw cźdr cźdj cłs cłd cćś czsr czrt czrp czrk czrhc czrg czrd czrb czdr czdn czcń czcr czcn cwzr cwt cwr cwl ctł ctzs cts ctr ctp ctn ctf cpł cpr cpm cpj cnr clś clł clt clk cld ckn cdł cdz cdr cdn cbń cbź cbr cbm cbl"},
};
const int kPolishClusterRowGroups = sizeof kPolishClusterRows / sizeof kPolishClusterRows[0];

}  // namespace lingu::hungarian
